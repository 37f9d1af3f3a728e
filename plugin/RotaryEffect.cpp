#include "plugin/RotaryEffect.h"

#include "parameters/FactoryPresets.h"
#include "presets/CPresetSystemEditor.h"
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

bool isIndex(VstInt32 index)
{
    return index >= 0 && index < param::kNumIndices;
}

// The factory bank writes straight into the preset memory.
class PresetMemoryWriter final : public param::PresetSlotWriter
{
  public:
    explicit PresetMemoryWriter(PresetMemory& memory) : memory(memory) {}
    void writeSlot(int slot, const char* name,
                   std::span<const float, param::kNumHostParams> values) override
    {
        if (slot < 0 || slot >= kPresetCount) return;
        memory.setName(slot, name);
        for (int k = 0; k < param::kNumHostParams; ++k)
            memory.setValue(slot, k, values[k]);
    }

  private:
    PresetMemory& memory;
};

// Until the engine exists the effect passes its input through unchanged,
// honouring the layout chosen by setSpeakerArrangement.
template <typename Sample>
void passThrough(Sample** inputs, Sample** outputs, VstInt32 sampleFrames, bool rightIn,
                 bool rightOut)
{
    const Sample* inL = inputs[0];
    const Sample* inR = rightIn && inputs[1] != nullptr ? inputs[1] : inL;
    Sample* outL = outputs[0];
    Sample* outR = rightOut && outputs[1] != nullptr ? outputs[1] : outL;
    if (inL == nullptr || outL == nullptr) return;
    for (VstInt32 i = 0; i < sampleFrames; ++i)
    {
        const Sample l = inL[i];
        const Sample r = inR[i];
        outR[i] = r;
        outL[i] = l;
    }
}

} // namespace

RotaryEffect::RotaryEffect(audioMasterCallback audioMaster) : CPresetSystemEffect(audioMaster)
{
    setInitialDelay(0);
    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing(true);
    canDoubleReplacing(true);
    setUniqueID(kUniqueId);

    for (int i = 0; i < 4; ++i)
        values[param::kReserved31 + i].store(param::kReservedInitial[i], std::memory_order_relaxed);

    // ENGINE (to come): create and configure the engine objects here, before
    // anything below sends a parameter to them.

    // The editor object lives as long as the effect; it also holds the
    // preset block readers and writers. (Its display user data, a double
    // holding 1.0 owned by the effect, is handed over here with the panel.)
    setEditor(new CPresetSystemEditor(this));

    applyInternalDefaults();
    loadFactoryPresets();
    initPresetSystem();
    selectPreset(0);

    // ENGINE (to come): run every pending update item here at once, each
    // clearing its flag: setup, the five geometries, rates, network, rates
    // on suspend, full reset.

    // The first process calls then run a full fade-out, reset and fade-in.
    suspend();
    resume();
    suspend();
}

RotaryEffect::~RotaryEffect() = default;

void RotaryEffect::applyInternalDefaults()
{
    for (const param::Assignment& assignment : param::internalDefaults())
        setParameter(assignment.index, assignment.value);
}

void RotaryEffect::startUpdateFade()
{
    update.fadeTarget.store(1.0, std::memory_order_relaxed);
    update.fadeState.store(1, std::memory_order_relaxed);
}

void RotaryEffect::suspend()
{
    update.suspendPending.store(true, std::memory_order_relaxed);
    startUpdateFade();
}

void RotaryEffect::resume()
{
    // No bypass ramp after a resume: a plug-in resumed while bypassed starts dry.
    update.bypassMix.store(update.bypassTarget.load(std::memory_order_relaxed),
                           std::memory_order_relaxed);
    update.resetPending.store(true, std::memory_order_relaxed);
    update.geometryMic1.store(true, std::memory_order_relaxed);
    update.geometryMic2.store(true, std::memory_order_relaxed);
    update.geometryHornSource.store(true, std::memory_order_relaxed);
    update.geometryDrumMic.store(true, std::memory_order_relaxed);
    update.geometryDrumSource.store(true, std::memory_order_relaxed);
    update.networkPending.store(true, std::memory_order_relaxed);
    startUpdateFade();
}

void RotaryEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    passThrough(inputs, outputs, sampleFrames, isInputStereo() && isInputConnected(1),
                isOutputStereo() && isOutputConnected(1));
}

void RotaryEffect::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames)
{
    passThrough(inputs, outputs, sampleFrames, isInputStereo() && isInputConnected(1),
                isOutputStereo() && isOutputConnected(1));
}

void RotaryEffect::setParameter(VstInt32 index, float value)
{
    if (!isIndex(index) || std::isnan(value)) return;
    values[index].store(std::clamp(value, 0.0f, 1.0f), std::memory_order_relaxed);
}

float RotaryEffect::getParameter(VstInt32 index)
{
    return isIndex(index) ? values[index].load(std::memory_order_relaxed) : 0.0f;
}

bool RotaryEffect::isExcludedFromSave(VstInt32 index) const
{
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
    char name[param::kMaxNameLength + 1];
    getParameterName(index, name);
    copyVstString(properties->label, name, kVstMaxLabelLen - 1);
    copyVstString(properties->shortLabel, name, kVstMaxShortLabelLen - 1);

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
        step = smallStep = largeStep = 1.0f;
        break;
    case param::kSetup: // 6 positions
        step = smallStep = largeStep = 0.2f;
        break;
    case param::kType: // 3 positions
        step = smallStep = largeStep = 0.5f;
        break;
    case param::kSize: // 5 positions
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
    if (properties == nullptr || index < 0 || index >= kNumPins) return false;
    std::snprintf(properties->label, sizeof properties->label, "%s %1d %s", kEffectName,
                  static_cast<int>(index + 1), direction);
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
    const bool supported = (ins == 1 || ins == 2) && (outs == 1 || outs == 2);
    // An unsupported layout falls back to stereo on both sides.
    inputStereo.store(!supported || ins == 2, std::memory_order_relaxed);
    outputStereo.store(!supported || outs == 2, std::memory_order_relaxed);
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
    for (const char* capability : kCanDoYes)
        if (std::strcmp(text, capability) == 0) return 1;
    return 0;
}
