// The effect object the host sees: identity, channel layouts, pins,
// capabilities and parameter properties, and the suspend/resume hand-off to
// the engine's update machine.
#pragma once

#include "parameters/ParameterTable.h"
#include "presets/CPresetSystemEffect.h"

#include <array>
#include <atomic>

class RotaryEffect : public CPresetSystemEffect
{
  public:
    static constexpr VstInt32 kUniqueId = fourCharCode('Z', 't', '7', 'k');
    static constexpr VstInt32 kVendorVersion = 1030;
    static constexpr int kNumPins = 2;

    // Control thread (the entry).
    explicit RotaryEffect(audioMasterCallback audioMaster);
    ~RotaryEffect() override;

    // Control thread. Both only raise flags and fade state; the work happens
    // inside the next process calls.
    void suspend() override;
    void resume() override;

    // Audio thread.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;

    // Any thread. Indices 0..119; anything else (negatives too) is ignored
    // and reads as 0.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;

    // Control thread: parameter texts and properties.
    void getParameterName(VstInt32 index, char* text) override;
    bool canParameterBeAutomated(VstInt32 index) override;
    bool getParameterProperties(VstInt32 index, VstParameterProperties* properties) override;

    // Control thread: channel layout.
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool setSpeakerArrangement(VstSpeakerArrangement* inputArrangement,
                               VstSpeakerArrangement* outputArrangement) override;
    VstInt32 getNumMidiInputChannels() override { return 1; }

    // Control thread: identity.
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override { return kVendorVersion; }
    VstPlugCategory getPlugCategory() override { return kPlugCategEffect; }
    VstInt32 canDo(char* text) override;

    // Presets store and load host parameters only.
    bool isExcludedFromSave(VstInt32 index) const override;
    bool isExcludedFromLoad(VstInt32 index) const override;
    // Control thread (construction): the factory bank into the preset memory.
    void loadFactoryPresets() override;

    // Read by the block processing (audio thread).
    bool isInputStereo() const { return inputStereo.load(std::memory_order_relaxed); }
    bool isOutputStereo() const { return outputStereo.load(std::memory_order_relaxed); }

    // The update machine's hand-off state as suspend and resume leave it;
    // the engine's lifecycle serves it from the process calls.
    struct UpdateState
    {
        std::atomic<int> fadeState{0}; // 0 idle, 1 fading out, 2 updating, 3 fading in
        std::atomic<double> fadeTarget{0.0};
        std::atomic<bool> suspendPending{false};
        std::atomic<bool> resetPending{false};
        std::atomic<bool> geometryMic1{false};
        std::atomic<bool> geometryMic2{false};
        std::atomic<bool> geometryHornSource{false};
        std::atomic<bool> geometryDrumMic{false};
        std::atomic<bool> geometryDrumSource{false};
        std::atomic<bool> networkPending{false};
        std::atomic<double> bypassTarget{0.0}; // 0 effect, 1 dry
        std::atomic<double> bypassMix{0.0};
    };
    const UpdateState& updateState() const { return update; }

  protected:
    // The constructor's fixed assignments of indices 1..119.
    virtual void applyInternalDefaults();

  private:
    bool fillPin(VstInt32 index, VstPinProperties* properties, const char* direction);
    void startUpdateFade();

    std::atomic<bool> inputStereo{true};
    std::atomic<bool> outputStereo{true};
    // Normalised values of every index until the parameter mapping takes over.
    std::array<std::atomic<float>, param::kNumIndices> values{};
    UpdateState update;
};
