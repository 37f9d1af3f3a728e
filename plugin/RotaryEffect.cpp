/*
 * Implements the host-facing effect. The constructor sets up the host record, attaches the editor,
 * fills preset memory with the factory bank, selects preset 0 and primes the engine. Both audio
 * entries run one template that picks the channel buffers and hands them to processBlock.
 * Parameter calls go through the mapping door, and setParameterAutomated adds the host
 * notification. The MIDI and editor interfaces forward to the engine, the mapping and the MIDI
 * input. setSpeakerArrangement stores the stereo flags on the control thread, and process reads
 * them on the audio thread through relaxed atomics.
 */
#include "plugin/RotaryEffect.h"

#include "editor/RotaryEditor.h"
#include "parameters/FactoryPresets.h"
#include "parameters/ParameterText.h"
#include "plugin/DenormalGuard.h"
#include "vst/VstStrings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

constexpr const char* kEffectName = "Zyl Torvel";
constexpr const char* kProductString = "Zyl Torvel - rotary speaker emulator";
constexpr const char* kVendorString = "Zyl-sonics";

// Capabilities answered with 1 (whole-string, case-sensitive). 2-in/1-out is
// accepted by setSpeakerArrangement but deliberately not announced here.
constexpr const char* kCanDoYes[] = {
    "offline", "plugAsChannelInsert", "1in1out", "1in2out", "2in2out", "receiveVstMidiEvent",
};

// The factory bank writes straight into the preset memory.
class PresetMemoryWriter final : public param::PresetSlotWriter
{
  public:
    explicit PresetMemoryWriter(PresetMemory& target) : memory_(target) {}
    void writeSlot(int slot, const char* name,
                   std::span<const float, param::kNumHostParams> values) override
    {
        // Slots outside the preset memory are dropped, so a bank with more entries than
        // kPresetCount never writes past it.
        if (slot < 0 || slot >= kPresetCount) return;
        memory_.setName(slot, name);
        for (int k = 0; k < param::kNumHostParams; ++k)
            memory_.setValue(slot, k, values[k]);
    }

  private:
    PresetMemory& memory_;
};

} // namespace

RotaryEffect::RotaryEffect(audioMasterCallback master) : CPresetSystemEffect(master)
{
    setInitialDelay(0);
    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing(true);
    canDoubleReplacing(true);
    setUniqueID(kUniqueId);
    // Construction hands over the rate the base class holds now; setSampleRate passes on each
    // later change.
    engine_.setHostRate(getSampleRate());

    // The editor object lives as long as the effect; it also holds the
    // preset block readers and writers.
    auto* rotaryEditor = new RotaryEditor(this, this);
    setEditor(rotaryEditor);
    rotaryEditor->setDisplayUserData(&displayUserData_);

    // The mapping gets its initial values first, then the factory bank fills the preset memory,
    // and preset 0 is selected only after initPresetSystem, so the selection reads factory values.
    mapping_.applyInitialValues();
    loadFactoryPresets();
    initPresetSystem();
    selectPreset(0);

    // Every pending item at once, then a full fade-out, reset and fade-in
    // cycle for the first process calls.
    engine_.initialise();
    // resume also raises snapBypass_, so the first block starts the Bypass blend at its target
    // instead of fading toward it.
    suspend();
    resume();
    suspend();
}

RotaryEffect::~RotaryEffect()
{
    if (editor_ != nullptr) editor_->close();
}

void RotaryEffect::suspend()
{
    engine_.suspend();
}

void RotaryEffect::resume()
{
    // process takes this flag with an exchange at its next block start and jumps bypass_.mix
    // straight to the target.
    snapBypass_.store(true, std::memory_order_relaxed);
    engine_.resume();
}

void RotaryEffect::setSampleRate(float newSampleRate)
{
    AudioEffect::setSampleRate(newSampleRate);
    engine_.setHostRate(getSampleRate());
}

template <typename Sample>
void RotaryEffect::process(Sample** inputs, Sample** outputs, VstInt32 sampleFrames) noexcept
{
    // The guard lives for the whole call, so the caller's MXCSR is restored on both returns below.
    const DenormalGuard denormals;
    const double bypassTarget = mapping_.settings().bypassTarget;
    // The exchange clears the flag, so the snap happens once per resume, not once per block.
    if (snapBypass_.exchange(false, std::memory_order_relaxed)) bypass_.mix = bypassTarget;

    const bool haveAudio =
        inputs != nullptr && outputs != nullptr && inputs[0] != nullptr && outputs[0] != nullptr;
    if (!haveAudio)
    {
        // With no usable buffers the block still runs with a null channel set and zero frames, so
        // pending block-level work keeps advancing.
        processBlock<Sample>(engine_, bypass_, bypassTarget, nullptr, 0);
        return;
    }

    // The pins are asked every block: some hosts reconnect them while
    // running. The second buffer is read only when the arrangement says there
    // is one (a host may pass a single-entry array for a mono side).
    const bool inConnected = isInputConnected(1);
    const bool outConnected = isOutputConnected(1);
    BlockChannels<Sample> channels;
    channels.inL = inputs[0];
    channels.outL = outputs[0];
    // A missing, unconnected or aliased right buffer falls back to the left one. For example,
    // after a 1-in/2-out arrangement inputStereo_ is false, so inR is inputs[0] while outR stays
    // outputs[1].
    const bool rightIn =
        inConnected && isInputStereo() && inputs[1] != nullptr && inputs[1] != inputs[0];
    const bool rightOut =
        outConnected && isOutputStereo() && outputs[1] != nullptr && outputs[1] != outputs[0];
    channels.inR = rightIn ? inputs[1] : inputs[0];
    channels.outR = rightOut ? outputs[1] : outputs[0];
    processBlock<Sample>(engine_, bypass_, bypassTarget, &channels,
                         sampleFrames > 0 ? static_cast<int>(sampleFrames) : 0);
}

void RotaryEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    process(inputs, outputs, sampleFrames);
}

void RotaryEffect::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames)
{
    process(inputs, outputs, sampleFrames);
}

VstInt32 RotaryEffect::processEvents(VstEvents* events)
{
    return midi_.processEvents(events, *this);
}

void RotaryEffect::setParameter(VstInt32 index, float value)
{
    mapping_.setParameter(index, value);
}

float RotaryEffect::getParameter(VstInt32 index)
{
    return mapping_.getParameter(index);
}

void RotaryEffect::setParameterAutomated(VstInt32 index, float value)
{
    setParameter(index, value);
    // The host is told only of finite values at host indices, and the value is clamped first, so
    // 1.3 reaches the host as 1.0.
    if (index >= 0 && index < param::kNumHostParams && std::isfinite(value))
        notifyHost(audioMasterAutomate, index, 0, nullptr, std::clamp(value, 0.0f, 1.0f));
}

void RotaryEffect::getParameterDisplay(VstInt32 index, char* text)
{
    if (text != nullptr) param::parameterDisplay(mapping_, index, text);
}

void RotaryEffect::getParameterLabel(VstInt32 index, char* label)
{
    if (label != nullptr) param::parameterLabel(mapping_, index, label);
}

void RotaryEffect::automate(int index, float value)
{
    setParameterAutomated(index, value);
}

bool RotaryEffect::isLoadingPreset() const
{
    return CPresetSystemEffect::isLoadingPreset();
}

void RotaryEffect::storeInCurrentPreset(int index, float value)
{
    // This calls the base class directly, because this class's setParameter would route the value
    // back through the mapping door.
    CPresetSystemEffect::setParameter(index, value);
}

void RotaryEffect::storeInAllPresets(int index, float value)
{
    // Indices outside the host range are ignored rather than written into every preset.
    if (index >= 0 && index < param::kNumHostParams) presetMemory().setValueInAll(index, value);
}

void RotaryEffect::setEditor(AEffEditor* newEditor)
{
    CPresetSystemEffect::setEditor(newEditor);
    // dynamic_cast gives null for an editor without the preset bar, and notifyEditor then does
    // nothing.
    presetEditor_ = dynamic_cast<CPresetSystemEditor*>(newEditor);
}

void RotaryEffect::notifyEditor(int index, float value)
{
    if (CPresetSystemEditor* open = getPresetEditor()) open->setParameter(index, value);
}

float RotaryEffect::readParameter(VstInt32 index)
{
    return getParameter(index);
}

void RotaryEffect::automateParameter(VstInt32 index, float value)
{
    setParameterAutomated(index, value);
}

int RotaryEffect::midiChannelSetting() const
{
    return mapping_.settings().midiChannel;
}

void RotaryEffect::lightModIndicator()
{
    engine_.lightModIndicator();
}

bool RotaryEffect::isExcludedFromSave(VstInt32 index) const
{
    // Save and load use the same rule: only indices 0..kNumHostParams-1 take part.
    return index < 0 || index >= param::kNumHostParams;
}

bool RotaryEffect::isExcludedFromLoad(VstInt32 index) const
{
    return index < 0 || index >= param::kNumHostParams;
}

void RotaryEffect::loadFactoryPresets()
{
    PresetMemoryWriter writer(presetMemory());
    param::loadFactoryPresets(writer);
}

void RotaryEffect::getParameterName(VstInt32 index, char* text)
{
    copyVstString(text, param::name(index), param::kMaxNameLength);
}

bool RotaryEffect::canParameterBeAutomated(VstInt32 index)
{
    return index >= 0 && index < param::kNumHostParams;
}

bool RotaryEffect::getParameterProperties(VstInt32 index, VstParameterProperties* properties)
{
    if (properties == nullptr) return false;
    // The buffer is one larger than the copy limit used by getParameterName.
    char name[param::kMaxNameLength + 1];
    getParameterName(index, name);
    copyVstString(properties->label, name, kVstMaxLabelLen - 1);
    copyVstString(properties->shortLabel, name, kVstMaxShortLabelLen - 1);

    // Continuous parameters default to steps of 1/35, with a small step of 1/70.
    float step = 1.0f / 35.0f;
    float smallStep = 1.0f / 70.0f;
    float largeStep = 1.0f / 35.0f;
    VstInt32 flags = kVstParameterUsesFloatStep;
    switch (index)
    {
    case param::kBypass:
    case param::kCPUmode:
    case param::kSpeed:
    case param::kStop:
        flags |= kVstParameterIsSwitch;
        // A step of 1 covers the whole 0..1 range, so a switch has just its two ends.
        step = smallStep = largeStep = 1.0f;
        break;
    case param::kSetup: // 6 positions
        // Steps of 0.2 give six positions: 0, 0.2, 0.4, 0.6, 0.8 and 1.
        step = smallStep = largeStep = 0.2f;
        break;
    case param::kType: // 3 positions
        // Steps of 0.5 give 0, 0.5 and 1.
        step = smallStep = largeStep = 0.5f;
        break;
    case param::kSize: // 5 positions
        // Steps of 0.25 give 0, 0.25, 0.5, 0.75 and 1.
        step = smallStep = largeStep = 0.25f;
        break;
    default:
        break;
    }
    properties->flags = flags;
    properties->stepFloat = step;
    properties->smallStepFloat = smallStep;
    properties->largeStepFloat = largeStep;
    return true;
}

bool RotaryEffect::fillPin(VstInt32 index, VstPinProperties* properties, const char* direction)
{
    // Only pins 0 and 1 exist on each side; any other index returns false with the record
    // untouched.
    if (properties == nullptr || index < 0 || index >= kNumPins) return false;
    // The label is the effect name, the 1-based pin number and the direction; index 0 on input
    // ends in "1 In". snprintf cuts it to the label field's size.
    std::snprintf(properties->label, sizeof properties->label, "%s %1d %s", kEffectName,
                  static_cast<int>(index + 1), direction);
    // Every pin reports itself as active and stereo, whatever arrangement was last set.
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

bool RotaryEffect::getInputProperties(VstInt32 index, VstPinProperties* properties)
{
    return fillPin(index, properties, "In");
}

bool RotaryEffect::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    return fillPin(index, properties, "Out");
}

bool RotaryEffect::setSpeakerArrangement(VstSpeakerArrangement* inputArrangement,
                                         VstSpeakerArrangement* outputArrangement)
{
    if (inputArrangement == nullptr || outputArrangement == nullptr) return false;
    const VstInt32 ins = inputArrangement->numChannels;
    const VstInt32 outs = outputArrangement->numChannels;
    // For example, 2 in and 1 out is supported and stores true and false. 6 in is unsupported,
    // stores true for both sides and returns false.
    const bool supported = (ins == 1 || ins == 2) && (outs == 1 || outs == 2);
    // An unsupported layout falls back to stereo on both sides.
    inputStereo_.store(!supported || ins == 2, std::memory_order_relaxed);
    outputStereo_.store(!supported || outs == 2, std::memory_order_relaxed);
    return supported;
}

bool RotaryEffect::getEffectName(char* name)
{
    copyVstString(name, kEffectName, kVstMaxEffectNameLen);
    return true;
}

bool RotaryEffect::getVendorString(char* text)
{
    copyVstString(text, kVendorString, kVstMaxVendorStrLen - 1);
    return true;
}

bool RotaryEffect::getProductString(char* text)
{
    copyVstString(text, kProductString, kVstMaxProductStrLen - 1);
    return true;
}

VstInt32 RotaryEffect::canDo(char* text)
{
    if (text == nullptr) return 0;
    // Matching is exact and whole-string, so an unknown or differently spelled capability answers
    // 0.
    for (const char* capability : kCanDoYes)
        if (std::strcmp(text, capability) == 0) return 1;
    return 0;
}
