// A VST 2.4 plug-in library run through the host library (vst/host/).
#pragma once

#include "apps/zyl-render/HostedEffect.h"
#include "vst/host/PluginHost.h"

#include <string>

class VstHostedEffect : public HostedEffect
{
  public:
    // Loads and opens one instance; throws RenderError when the library does
    // not load or is not a VST 2.4 effect.
    explicit VstHostedEffect(const std::string& libraryPath);

    std::string effectName() override;
    std::string vendorName() override { return host_.vendorString(); }
    std::string productName() override { return host_.productString(); }
    std::int32_t uniqueId() override { return host_.effect()->uniqueID; }
    std::int32_t vendorVersion() override;
    int numInputs() override { return host_.effect()->numInputs; }
    int numOutputs() override { return host_.effect()->numOutputs; }
    bool canProcessDouble() override;
    bool programsAreChunks() override;
    bool receivesMidi() override;

    int numParameters() override { return host_.effect()->numParams; }
    std::string parameterName(int index) override { return host_.parameterName(index); }
    std::string parameterDisplay(int index) override { return host_.parameterDisplay(index); }
    std::string parameterLabel(int index) override { return host_.parameterLabel(index); }
    float parameter(int index) override { return host_.getParameter(index); }
    void setParameter(int index, float value) override;

    int numPrograms() override { return host_.effect()->numPrograms; }
    int currentProgram() override;
    void setProgram(int index) override;
    std::optional<std::string> programName(int index) override;
    void setProgramName(const std::string& name) override { host_.setProgramName(name); }
    std::vector<std::uint8_t> chunk(bool programOnly) override
    {
        return host_.getChunk(programOnly);
    }
    std::intptr_t setChunk(std::span<const std::uint8_t> data, bool programOnly) override;

    bool setChannels(int inputs, int outputs) override;
    void start(double sampleRateHz, int maxBlockFrames, bool doublePrecision) override;
    void stop() override;
    void sendMidi(std::span<const MidiMessage> messages) override;
    void process(float* const* inputs, float* const* outputs, int frames) override;
    void process(double* const* inputs, double* const* outputs, int frames) override;

    void setAutomationObserver(AutomationObserver observer) override;

  private:
    // Hands the automation the plug-in reported to the observer and forgets
    // the recorded calls, so a long render does not pile them up.
    void drainCalls();

    PluginHost host_;
    AutomationObserver automationObserver_;
    bool started_ = false;
    std::vector<VstMidiEvent> events_;
};

// Loads `libraryPath` once per call: the factory the renderer uses.
EffectFactory vstEffectFactory(const std::string& libraryPath);
