// What the render host needs of a loaded plug-in. The renderer, the value
// lookup and the listing talk to this interface only, so they can be driven
// by a recording fake in tests and by the real binary host in the tool.
// Every call is made from the one render thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One short MIDI message for the next process call.
struct MidiMessage
{
    int deltaFrames = 0; // offset inside the coming block
    std::uint8_t bytes[3] = {0, 0, 0};
};

class HostedEffect
{
  public:
    virtual ~HostedEffect() = default;

    // Identity
    virtual std::string effectName() = 0;
    virtual std::string vendorName() = 0;
    virtual std::string productName() = 0;
    virtual std::int32_t uniqueId() = 0;
    virtual std::int32_t vendorVersion() = 0;
    virtual int numInputs() = 0;
    virtual int numOutputs() = 0;
    virtual bool canProcessDouble() = 0;
    virtual bool programsAreChunks() = 0;
    virtual bool receivesMidi() = 0;

    // Parameters
    virtual int numParameters() = 0;
    virtual std::string parameterName(int index) = 0;
    virtual std::string parameterDisplay(int index) = 0;
    virtual std::string parameterLabel(int index) = 0;
    virtual float parameter(int index) = 0;
    virtual void setParameter(int index, float value) = 0;

    // Programs and state
    virtual int numPrograms() = 0;
    virtual int currentProgram() = 0;
    virtual void setProgram(int index) = 0;
    // Name of program `index` when the plug-in knows one, even beyond numPrograms().
    virtual std::optional<std::string> programName(int index) = 0;
    virtual void setProgramName(const std::string& name) = 0;
    virtual std::vector<std::uint8_t> chunk(bool programOnly) = 0;
    // The plug-in's own answer; plug-ins disagree on its meaning, -1 is a refusal.
    virtual std::intptr_t setChunk(std::span<const std::uint8_t> data, bool programOnly) = 0;

    // Processing
    virtual bool setChannels(int inputs, int outputs) = 0;
    // Rate, largest block and precision, then resume and start.
    virtual void start(double sampleRateHz, int maxBlockFrames, bool doublePrecision) = 0;
    virtual void stop() = 0;
    virtual void sendMidi(std::span<const MidiMessage> messages) = 0;
    virtual void process(float* const* inputs, float* const* outputs, int frames) = 0;
    virtual void process(double* const* inputs, double* const* outputs, int frames) = 0;

    // Called with every parameter change the plug-in reports to its host.
    using AutomationObserver = std::function<void(int index, float value)>;
    virtual void setAutomationObserver(AutomationObserver observer) = 0;
};

// Makes one more instance of the same plug-in (value lookups use a scratch
// instance so that the rendering one is never disturbed).
using EffectFactory = std::function<std::unique_ptr<HostedEffect>()>;
