/*
 * Turns the host's C calls into virtual calls on one AudioEffect object. The constructor fills the
 * AEffect record with the file-local entry functions and a back pointer to the object. Each entry
 * recovers the object from that pointer, swallows any exception and forwards the call. The
 * dispatcher maps each opcode to one virtual operation and skips host pointers that are null.
 * Calls back to the host go through callHost for queries, or through notifyHost, which drops them
 * until enableHostNotifications has run.
 */
#include "vst/AudioEffect.h"

#include "vst/AEffEditor.h"

#include <cmath>
#include <cstdint>

namespace
{

// The C entry points of the record. Each recovers the object from the
// record, catches everything (no exception may cross into the host) and
// forwards to one virtual operation.

AudioEffect* effectOf(AEffect* record)
{
    // object is set to this in the constructor, so the cast recovers the same effect; a null
    // record yields null, and every entry then returns its neutral value.
    return record != nullptr ? static_cast<AudioEffect*>(record->object) : nullptr;
}

VstIntPtr ZYL_VST_CALL dispatchEntry(AEffect* record, VstInt32 opcode, VstInt32 index,
                                     VstIntPtr value, void* ptr, float opt)
{
    AudioEffect* effect = effectOf(record);
    if (effect == nullptr) return 0;
    // effClose is handled apart because the record is a member of the effect. The close work runs
    // first, even if it throws; only then is the effect deleted, and nothing touches the record
    // afterwards.
    if (opcode == effClose)
    {
        // The record lives inside the effect: after this it is gone.
        try
        {
            effect->dispatcher(opcode, index, value, ptr, opt);
        }
        catch (...)
        {
        }
        // The destructor is virtual, so the derived destructor runs too, and the base destructor
        // deletes the registered editor.
        delete effect;
        return 0;
    }
    try
    {
        return effect->dispatcher(opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        return 0;
    }
}

// 2.4 hosts call processReplacing; the few that still call the old
// accumulating entry get replacing output, as from most 2.4 plug-ins.
void ZYL_VST_CALL processReplacingEntry(AEffect* record, float** inputs, float** outputs,
                                        VstInt32 sampleFrames)
{
    AudioEffect* effect = effectOf(record);
    // Null channel arrays still reach the effect: it owes the block its
    // start-of-block work and must itself leave the audio alone.
    if (effect == nullptr) return;
    try
    {
        // A negative frame count is clamped, so overrides only ever see counts of 0 or more; for
        // example, -5 arrives as 0.
        effect->processReplacing(inputs, outputs, sampleFrames > 0 ? sampleFrames : 0);
    }
    catch (...)
    {
    }
}

void ZYL_VST_CALL processDoubleReplacingEntry(AEffect* record, double** inputs, double** outputs,
                                              VstInt32 sampleFrames)
{
    AudioEffect* effect = effectOf(record);
    if (effect == nullptr) return;
    try
    {
        effect->processDoubleReplacing(inputs, outputs, sampleFrames > 0 ? sampleFrames : 0);
    }
    catch (...)
    {
    }
}

void ZYL_VST_CALL setParameterEntry(AEffect* record, VstInt32 index, float value)
{
    AudioEffect* effect = effectOf(record);
    if (effect == nullptr) return;
    try
    {
        effect->setParameter(index, value);
    }
    catch (...)
    {
    }
}

float ZYL_VST_CALL getParameterEntry(AEffect* record, VstInt32 index)
{
    AudioEffect* effect = effectOf(record);
    if (effect == nullptr) return 0.0f;
    try
    {
        return effect->getParameter(index);
    }
    catch (...)
    {
        return 0.0f;
    }
}

// A chunk size arrives pointer-wide; more than 2 GiB still means at least
// the largest size an int32 can name.
VstInt32 chunkSizeOf(VstIntPtr value)
{
    // Example on a 64-bit build: 3221225472 (3 GiB) becomes 2147483647. Where VstIntPtr is 32 bits
    // wide, neither branch can fire.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<VstInt32>(value);
}

} // namespace

AudioEffect::AudioEffect(audioMasterCallback master, VstInt32 programCount, VstInt32 paramCount)
    : audioMaster_(master), numPrograms_(programCount), numParams_(paramCount)
{
    // Value-initialising cEffect_ left the flags at zero; capability flags are raised later by the
    // construction setters, such as canProcessReplacing or setEditor. The channel counts start at
    // 2 and can be changed with setNumInputs and setNumOutputs.
    cEffect_.magic = kEffectMagic;
    cEffect_.dispatcher = dispatchEntry;
    cEffect_.process = processReplacingEntry;
    cEffect_.setParameter = setParameterEntry;
    cEffect_.getParameter = getParameterEntry;
    cEffect_.numPrograms = numPrograms_;
    cEffect_.numParams = numParams_;
    cEffect_.numInputs = 2;
    cEffect_.numOutputs = 2;
    // effectOf reads this pointer back in every entry, so the record is only valid while this
    // object lives.
    cEffect_.object = this;
    cEffect_.version = 1;
    cEffect_.processReplacing = processReplacingEntry;
    cEffect_.processDoubleReplacing = processDoubleReplacingEntry;
}

AudioEffect::~AudioEffect()
{
    // The editor's destructor may unregister itself through setEditor.
    AEffEditor* owned = editor_;
    // Clearing the member before the delete means that a setEditor(nullptr) from inside the
    // editor's destructor only clears state that is already cleared, and getEditor answers null
    // during the teardown.
    editor_ = nullptr;
    delete owned;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt)
{
    switch (opcode)
    {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        // The range check runs on the pointer-wide value before the narrowing cast; an
        // out-of-range program is dropped silently, and with numPrograms_ 0 every request is
        // dropped.
        if (value >= 0 && value < numPrograms_) setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (ptr != nullptr) setProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramName:
        if (ptr != nullptr) getProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetParamLabel:
        if (ptr != nullptr) getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamDisplay:
        if (ptr != nullptr) getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamName:
        if (ptr != nullptr) getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<VstInt32>(value));
        return 0;
    case effMainsChanged:
        // A value of 0 means the host switched processing off; any other value switches it on.
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case effEditGetRect:
    {
        if (editor_ == nullptr || ptr == nullptr) return 0;
        auto** rect = static_cast<ERect**>(ptr);
        *rect = nullptr;
        return editor_->getRect(rect) ? 1 : 0;
    }
    case effEditOpen:
        if (editor_ == nullptr || ptr == nullptr) return 0;
        // ptr carries the host window handle; the answer 1 or 0 is the editor's own open result.
        return editor_->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor_ != nullptr) editor_->close();
        return 0;
    case effEditIdle:
        if (editor_ != nullptr) editor_->idle();
        return 0;
    case effGetChunk:
        if (ptr == nullptr) return 0;
        // A nonzero index asks for one program's state instead of the whole bank; the answer is
        // the byte count getChunk reports for the block it stores in *ptr.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        // A null block is the effect's to answer (it rejects it).
        return setChunk(ptr, chunkSizeOf(value), index != 0);
    default:
        return 0;
    }
}

void AudioEffect::setSampleRate(float newSampleRate)
{
    // NaN and infinity fail isfinite. Values such as 0, -48000 or infinity keep the previous rate.
    if (std::isfinite(newSampleRate) && newSampleRate > 0.0f) sampleRate_ = newSampleRate;
}

void AudioEffect::setBlockSize(VstInt32 newBlockSize)
{
    // For example, a block size of 0 keeps the previous value, which is 1024 before the host has
    // set one.
    if (newBlockSize > 0) blockSize_ = newBlockSize;
}

void AudioEffect::processReplacing(float**, float**, VstInt32) {}

void AudioEffect::processDoubleReplacing(double**, double**, VstInt32) {}

void AudioEffect::setParameter(VstInt32, float) {}

float AudioEffect::getParameter(VstInt32)
{
    return 0.0f;
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    // The value is stored before the host hears of it, so a host that reads getParameter while
    // handling audioMasterAutomate sees the new value. Before notifications are enabled, only the
    // value is set.
    setParameter(index, value);
    notifyHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::setProgramName(char*) {}

void AudioEffect::getProgramName(char* name)
{
    *name = '\0';
}

void AudioEffect::getParameterLabel(VstInt32, char* label)
{
    *label = '\0';
}

void AudioEffect::getParameterDisplay(VstInt32, char* text)
{
    *text = '\0';
}

void AudioEffect::getParameterName(VstInt32, char* text)
{
    *text = '\0';
}

VstInt32 AudioEffect::getChunk(void**, bool)
{
    return 0;
}

VstInt32 AudioEffect::setChunk(void*, VstInt32, bool)
{
    return 0;
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    editor_ = newEditor;
    // Hosts read the has-editor bit from the record's flags, so the flag follows the pointer on
    // every registration.
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

VstInt32 AudioEffect::getMasterVersion()
{
    return static_cast<VstInt32>(callHost(audioMasterVersion));
}

bool AudioEffect::isInputConnected(VstInt32 input)
{
    if (audioMaster_ == nullptr) return true;
    // The last argument chooses the side: 0 for an input pin, 1 for an output pin.
    return callHost(audioMasterPinConnected, input, 0) == 0;
}

bool AudioEffect::isOutputConnected(VstInt32 output)
{
    if (audioMaster_ == nullptr) return true;
    return callHost(audioMasterPinConnected, output, 1) == 0;
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt)
{
    if (audioMaster_ == nullptr) return 0;
    // The record is passed so that the host can tell which effect is calling. Queries go through
    // here even before notifications are enabled.
    return audioMaster_(&cEffect_, opcode, index, value, ptr, opt);
}

VstIntPtr AudioEffect::notifyHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt)
{
    // Before enableHostNotifications, the call is dropped and answers 0, the same as a host that
    // declined.
    if (!areHostNotificationsEnabled()) return 0;
    return callHost(opcode, index, value, ptr, opt);
}

void AudioEffect::setFlag(VstInt32 flag, bool state)
{
    // Only the given bits change; for example, flags 0b0001 with flag 0b0100 raised become 0b0101,
    // and clearing it returns them to 0b0001.
    if (state)
        cEffect_.flags |= flag;
    else
        cEffect_.flags &= ~flag;
}
