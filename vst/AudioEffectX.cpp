/*
 * Extends the base dispatcher with the 2.x opcodes. Each case unpacks the host's arguments, checks
 * any pointer it will write through and calls one virtual, turning bool answers into 1 or 0.
 * Opcodes not listed here fall through to AudioEffect::dispatcher, so the base opcodes are still
 * answered there. The default virtuals answer no, false or 0. Notifications to the host go through
 * notifyHost, so they are dropped until the entry enables them. Keyboard opcodes only reach an
 * editor whose window is open.
 */
#include "vst/AudioEffectX.h"

#include "vst/AEffEditor.h"

AudioEffectX::AudioEffectX(audioMasterCallback master, VstInt32 programCount, VstInt32 paramCount)
    : AudioEffect(master, programCount, paramCount)
{
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt)
{
    switch (opcode)
    {
    case effProcessEvents:
        // A missing list is the effect's to answer.
        return processEvents(static_cast<VstEvents*>(ptr));
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        // A null text asks whether conversion is supported at all.
        return string2parameter(index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProgramNameIndexed:
        if (ptr == nullptr) return 0;
        // value carries the category and index the program, so the two swap places in the call.
        return getProgramNameIndexed(static_cast<VstInt32>(value), index, static_cast<char*>(ptr))
                   ? 1
                   : 0;
    case effGetInputProperties:
        if (ptr == nullptr) return 0;
        return getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
        if (ptr == nullptr) return 0;
        return getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetSpeakerArrangement:
    {
        // The input arrangement travels in the pointer-wide value argument.
        auto* inputArrangement = reinterpret_cast<VstSpeakerArrangement*>(value);
        auto* outputArrangement = static_cast<VstSpeakerArrangement*>(ptr);
        // Both arrangements are required; if either is null, the answer is 0 and the override is
        // never called.
        if (inputArrangement == nullptr || outputArrangement == nullptr) return 0;
        return setSpeakerArrangement(inputArrangement, outputArrangement) ? 1 : 0;
    }
    case effGetSpeakerArrangement:
    {
        // Both are slots owned by the host; the effect writes its own arrangement pointers into
        // them.
        auto** inputArrangement = reinterpret_cast<VstSpeakerArrangement**>(value);
        auto** outputArrangement = static_cast<VstSpeakerArrangement**>(ptr);
        if (inputArrangement == nullptr || outputArrangement == nullptr) return 0;
        return getSpeakerArrangement(inputArrangement, outputArrangement) ? 1 : 0;
    }
    case effSetBypass:
        // Any nonzero value turns bypass on.
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        if (ptr == nullptr) return 0;
        return getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorString:
        if (ptr == nullptr) return 0;
        return getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString:
        if (ptr == nullptr) return 0;
        return getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion:
        // The number is passed back as it is, not folded into 1 or 0.
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        if (ptr == nullptr) return 0;
        // The three-way answer is returned unchanged, so -1 reaches the host as "no".
        return canDo(static_cast<char*>(ptr));
    case effGetTailSize:
        return getTailSize();
    case effGetParameterProperties:
        if (ptr == nullptr) return 0;
        return getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case effGetVstVersion:
        return getVstVersion();
    case effBeginSetProgram:
        return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
        return endSetProgram() ? 1 : 0;
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetProcessPrecision:
        // value holds one of the kVstProcessPrecision constants.
        return setProcessPrecision(static_cast<VstInt32>(value)) ? 1 : 0;
    case effGetNumMidiInputChannels:
        return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
        return getNumMidiOutputChannels();
    case effEditKeyDown:
    case effEditKeyUp:
    {
        AEffEditor* open = getEditor();
        // Without an editor, or with its window closed, the answer is 0, so the host acts on the
        // key itself.
        if (open == nullptr || !open->isOpen()) return 0;
        // The modifier bits travel in the float argument; anything that is
        // not a small whole number there is no modifier set a host sends.
        const VstInt32 modifiers = opt >= 0.0f && opt < 256.0f ? static_cast<VstInt32>(opt) : 0;
        const auto virtualKey = static_cast<VstInt32>(value);
        // The character arrives in index and the virtual key number in value.
        const bool used = opcode == effEditKeyDown ? open->keyDown(index, virtualKey, modifiers)
                                                   : open->keyUp(index, virtualKey, modifiers);
        return used ? 1 : 0;
    }
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

VstInt32 AudioEffectX::processEvents(VstEvents*)
{
    return 0;
}

bool AudioEffectX::canParameterBeAutomated(VstInt32)
{
    // By default every parameter is reported as automatable.
    return true;
}

bool AudioEffectX::string2parameter(VstInt32, char*)
{
    return false;
}

bool AudioEffectX::getParameterProperties(VstInt32, VstParameterProperties*)
{
    return false;
}

bool AudioEffectX::getProgramNameIndexed(VstInt32, VstInt32, char*)
{
    return false;
}

bool AudioEffectX::getInputProperties(VstInt32, VstPinProperties*)
{
    return false;
}

bool AudioEffectX::getOutputProperties(VstInt32, VstPinProperties*)
{
    return false;
}

bool AudioEffectX::setSpeakerArrangement(VstSpeakerArrangement*, VstSpeakerArrangement*)
{
    return false;
}

bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement** inputArrangement,
                                         VstSpeakerArrangement** outputArrangement)
{
    *inputArrangement = nullptr;
    *outputArrangement = nullptr;
    return false;
}

bool AudioEffectX::getEffectName(char*)
{
    return false;
}

bool AudioEffectX::getVendorString(char*)
{
    return false;
}

bool AudioEffectX::getProductString(char*)
{
    return false;
}

VstInt32 AudioEffectX::canDo(char*)
{
    return 0;
}

VstIntPtr AudioEffectX::vendorSpecific(VstInt32, VstIntPtr, void*, float)
{
    return 0;
}

bool AudioEffectX::setBypass(bool)
{
    return false;
}

bool AudioEffectX::setProcessPrecision(VstInt32 precision)
{
    // The answer comes from the record's flags, so a precision is accepted only if its capability
    // flag was raised during construction; for example, if canDoubleReplacing was never called,
    // 64-bit is refused.
    if (precision == kVstProcessPrecision32) return (cEffect_.flags & effFlagsCanReplacing) != 0;
    if (precision == kVstProcessPrecision64)
        return (cEffect_.flags & effFlagsCanDoubleReplacing) != 0;
    // Any other precision value is refused.
    return false;
}

bool AudioEffectX::updateDisplay()
{
    // A nonzero host answer counts as true; before notifications are enabled, this always answers
    // false.
    return notifyHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::beginEdit(VstInt32 index)
{
    // The index names the parameter whose edit gesture begins; endEdit closes the gesture for the
    // same index.
    return notifyHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index)
{
    return notifyHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::ioChanged()
{
    return notifyHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height)
{
    // The width travels in the index argument and the height in the value argument.
    return notifyHost(audioMasterSizeWindow, width, height) != 0;
}
