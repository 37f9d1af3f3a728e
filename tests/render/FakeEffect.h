// A plug-in stand-in for the render host's own tests: parameters whose texts
// follow given functions, and a log of everything the host did, with the
// frame at which it happened.
#pragma once

#include "apps/zyl-render/HostedEffect.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Each parameter formats its own current value: `display` must be set, since parameterDisplay
// calls it unchecked, while an empty `label` makes parameterLabel answer a single space.
struct FakeParameter
{
    std::string name;
    std::function<std::string(float)> display;
    std::function<std::string(float)> label;
    float value = 0.0f;
};

class FakeEffect : public HostedEffect
{
  public:
    struct Event
    {
        std::int64_t frame; // frames processed before it
        std::string what;   // "set 2 1.000" or "midi b0 40 7f @0"
    };

    // Kept apart so that a test can read it after the host has let go of the effect.
    struct Record
    {
        // Every logged host call, in the order it arrived.
        std::vector<Event> log;
        // The frame count of each process call, in order, whichever sample width it used.
        std::vector<int> blockSizes;
    };

    std::vector<FakeParameter> parameters;
    // Shared so that a test can keep its own copy of the pointer, and with it the log, once the
    // effect itself has been destroyed.
    std::shared_ptr<Record> record = std::make_shared<Record>();
    // The running total of frames passed through `pass`. It stamps each logged event, so after
    // blocks of 64 and 32 frames a following setParameter is logged at frame 96.
    std::int64_t processed = 0;
    int inputs = 2;
    int outputs = 2;
    bool midi = true;

    std::string effectName() override { return "Fake"; }
    std::string vendorName() override { return "Test"; }
    std::string productName() override { return "Fake effect"; }
    std::int32_t uniqueId() override { return 0x46616B65; } // 'Fake'
    std::int32_t vendorVersion() override { return 1; }
    int numInputs() override { return inputs; }
    int numOutputs() override { return outputs; }
    bool canProcessDouble() override { return true; }
    bool programsAreChunks() override { return false; }
    bool receivesMidi() override { return midi; }

    int numParameters() override { return static_cast<int>(parameters.size()); }
    std::string parameterName(int i) override
    {
        // The index must be below numParameters(); none of these accessors checks it.
        return parameters[static_cast<std::size_t>(i)].name;
    }
    std::string parameterDisplay(int i) override
    {
        const FakeParameter& p = parameters[static_cast<std::size_t>(i)];
        return p.display(p.value);
    }
    std::string parameterLabel(int i) override
    {
        const FakeParameter& p = parameters[static_cast<std::size_t>(i)];
        return p.label ? p.label(p.value) : " ";
    }
    float parameter(int i) override { return parameters[static_cast<std::size_t>(i)].value; }
    void setParameter(int i, float v) override
    {
        // The new value is stored before it is logged, so a display read right after this call
        // already follows it.
        parameters[static_cast<std::size_t>(i)].value = v;
        char text[64];
        // Three decimals: setParameter(2, 1.0f) logs "set 2 1.000".
        std::snprintf(text, sizeof text, "set %d %.3f", i, static_cast<double>(v));
        record->log.push_back({processed, text});
    }

    int numPrograms() override { return 1; }
    int currentProgram() override { return 0; }
    void setProgram(int) override {}
    std::optional<std::string> programName(int i) override
    {
        // Program 0 is the only program with a name; any other index answers with no name.
        return i == 0 ? std::optional<std::string>("Only") : std::nullopt;
    }
    void setProgramName(const std::string&) override {}
    // Chunks are not modelled: asking for one gives no bytes, and setting one ignores the data and
    // returns 0.
    std::vector<std::uint8_t> chunk(bool) override { return {}; }
    std::intptr_t setChunk(std::span<const std::uint8_t>, bool) override { return 0; }

    bool setChannels(int, int) override { return true; }
    void start(double, int, bool) override {}
    void stop() override {}
    void sendMidi(std::span<const MidiMessage> messages) override
    {
        for (const MidiMessage& m : messages)
        {
            char text[64];
            // The frame stamp is `processed`, the start of the next block, while the event's own
            // offset within that block stays in the text after '@'.
            std::snprintf(text, sizeof text, "midi %02x %02x %02x @%d", m.bytes[0], m.bytes[1],
                          m.bytes[2], m.deltaFrames);
            record->log.push_back({processed, text});
        }
    }
    // Copies input 0 to every output, so the render path itself is visible.
    template <typename T> void pass(T* const* in, T* const* out, int frames)
    {
        // Every output copies input 0, and any further input is ignored. With `inputs` set to 0
        // every output is silence.
        for (int c = 0; c < outputs; ++c)
            for (int i = 0; i < frames; ++i)
                out[c][i] = inputs > 0 ? in[0][i] : T(0);
        processed += frames;
        // Recorded per call, so a test can check how the host cut its render into blocks.
        record->blockSizes.push_back(frames);
    }
    void process(float* const* in, float* const* out, int frames) override
    {
        pass(in, out, frames);
    }
    void process(double* const* in, double* const* out, int frames) override
    {
        pass(in, out, frames);
    }
    // The observer is dropped, so this fake never reports automation back to the host.
    void setAutomationObserver(AutomationObserver) override {}
};
