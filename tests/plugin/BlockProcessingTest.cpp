// The audio entries of the effect object where the host cannot look: the
// update machine's block-start work, the processor's denormal mode, heap
// use, and the engine state a factory preset leads to.
#include "plugin/RotaryEffect.h"

#include "engine/SetupPresets.h"
#include "parameters/FactoryPresets.h"
#include "parameters/RoomSizeTable.h"
#include "parameters/ValueCurves.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

using namespace param;

namespace
{

constexpr int kBlock = 512;
constexpr double kRateHz = 44100.0;

// Stereo buffers holding a quiet two-tone test signal.
struct Buffers
{
    explicit Buffers(int frames) : inL(frames), inR(frames), outL(frames), outR(frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            inL[i] = 0.25 * std::sin(2.0 * M_PI * 220.0 * i / kRateHz);
            inR[i] = 0.25 * std::sin(2.0 * M_PI * 331.0 * i / kRateHz);
        }
    }
    std::vector<double> inL, inR, outL, outR;
    double* in[2] = {inL.data(), inR.data()};
    double* out[2] = {outL.data(), outR.data()};
};

// Processes whole blocks until the engine's fade machine is in `state`
// (at most `limit` blocks).
bool runUntilFadeState(RotaryEffect& effect, Buffers& b, FadeState state, int limit = 400)
{
    for (int k = 0; k < limit && effect.rotaryEngine().fadeState() != state; ++k)
        effect.processDoubleReplacing(b.in, b.out, kBlock);
    return effect.rotaryEngine().fadeState() == state;
}

TEST(BlockProcessing, CallsWithoutAudioStillServeOneUpdateItemEach)
{
    // The construction leaves suspend, reset, geometry and network pending:
    // in the updating state the first item is the suspend preparation, the
    // second the full reset, which covers the rest and starts the fade-in.
    enum class Kind
    {
        ZeroFrames,
        NegativeFrames,
        NullArrays,
        NullLeftChannels
    };
    const std::pair<Kind, const char*> rows[] = {
        {Kind::ZeroFrames, "0 frames"},
        {Kind::NegativeFrames, "-64 frames"},
        {Kind::NullArrays, "null arrays"},
        {Kind::NullLeftChannels, "null left channels"},
    };
    for (const auto& [kind, name] : rows)
    {
        SCOPED_TRACE(name);
        RotaryEffect effect(nullptr);
        Buffers b(kBlock);
        ASSERT_TRUE(runUntilFadeState(effect, b, FadeState::Updating));
        const RotaryEngine& engine = effect.rotaryEngine();
        ASSERT_EQ(engine.fade(), 1.0);
        const double mix = effect.bypassMix();

        constexpr double kSentinel = 12345.0;
        std::vector<double> sentinelL(kBlock, kSentinel), sentinelR(kBlock, kSentinel);
        double* out[2] = {sentinelL.data(), sentinelR.data()};
        double* nullLeftIn[2] = {nullptr, b.inR.data()};
        double* nullLeftOut[2] = {nullptr, sentinelR.data()};
        auto call = [&]
        {
            switch (kind)
            {
            case Kind::ZeroFrames:
                effect.processDoubleReplacing(b.in, out, 0);
                break;
            case Kind::NegativeFrames:
                effect.processDoubleReplacing(b.in, out, -64);
                break;
            case Kind::NullArrays:
                effect.processDoubleReplacing(nullptr, nullptr, kBlock);
                break;
            case Kind::NullLeftChannels:
                effect.processDoubleReplacing(nullLeftIn, nullLeftOut, kBlock);
                break;
            }
        };

        call();
        EXPECT_EQ(engine.pendingUpdates() & kSuspendPending, 0u);
        EXPECT_NE(engine.pendingUpdates() & kResetPending, 0u);
        EXPECT_EQ(engine.fadeState(), FadeState::Updating);
        call();
        EXPECT_EQ(engine.pendingUpdates(), 0u);
        EXPECT_EQ(engine.fadeState(), FadeState::FadingIn);
        // Neither the fade nor the Bypass blend moves without frames.
        call();
        EXPECT_EQ(engine.fadeState(), FadeState::FadingIn);
        EXPECT_EQ(engine.fade(), 1.0);
        EXPECT_EQ(effect.bypassMix(), mix);
        for (int i = 0; i < kBlock; ++i)
        {
            ASSERT_EQ(sentinelL[i], kSentinel) << i;
            ASSERT_EQ(sentinelR[i], kSentinel) << i;
        }
    }
}

// A host's block size must not change the sound: the start-up fade and a
// Setup change, rendered in host blocks of 512, 4096 and 65536 frames (the
// change arriving before the block that starts at frame 65536 in each), give
// the same output in both sample types.
TEST(BlockProcessing, TheHostBlockSizeDoesNotChangeTheOutput)
{
    constexpr int kFrames = 3 * 65536;
    constexpr int kSetupChangeFrame = 65536;
    const auto render = [](int block, auto sample)
    {
        using Sample = decltype(sample);
        std::vector<Sample> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
        for (int i = 0; i < kFrames; ++i)
        {
            inL[i] = static_cast<Sample>(0.25 * std::sin(2.0 * M_PI * 220.0 * i / kRateHz));
            inR[i] = static_cast<Sample>(0.25 * std::sin(2.0 * M_PI * 331.0 * i / kRateHz));
        }
        RotaryEffect effect(nullptr);
        effect.setSampleRate(static_cast<float>(kRateHz));
        effect.setBlockSize(block);
        effect.resume();
        for (int at = 0; at < kFrames; at += block)
        {
            if (at == kSetupChangeFrame) effect.setParameter(kSetup, 0.6f);
            Sample* in[2] = {inL.data() + at, inR.data() + at};
            Sample* out[2] = {outL.data() + at, outR.data() + at};
            if constexpr (std::is_same_v<Sample, float>)
                effect.processReplacing(in, out, block);
            else
                effect.processDoubleReplacing(in, out, block);
        }
        outL.insert(outL.end(), outR.begin(), outR.end());
        return outL;
    };
    const auto reference = render(512, 0.0);
    const auto referenceFloat = render(512, 0.0f);
    for (int block : {4096, 65536})
    {
        SCOPED_TRACE(block);
        EXPECT_TRUE(render(block, 0.0) == reference);
        EXPECT_TRUE(render(block, 0.0f) == referenceFloat);
    }
}

TEST(BlockProcessing, TheEngineRunsAtTheRateTheHostLastSet)
{
    // Applied in sequence to one instance: each rate is set while running,
    // then a suspend/resume cycle lets the engine take it. A rate the engine
    // cannot use (outside 1 kHz..1 MHz, not a number) leaves the last good one.
    struct Row
    {
        float rateHz;
        float cpuMode;
        double engineRateHz;
        int factor;
    };
    const Row rows[] = {
        {96000.0f, 0.0f, 96000.0, 4}, {48000.0f, 1.0f, 48000.0, 1},
        {0.0f, 1.0f, 48000.0, 1},     {500.0f, 0.0f, 48000.0, 2},
        {NAN, 0.0f, 48000.0, 2},      {192000.0f, 1.0f, 192000.0, 4},
        {44100.0f, 0.0f, 44100.0, 2}, {250000.0f, 1.0f, 250000.0, 8},
    };
    RotaryEffect effect(nullptr);
    Buffers b(kBlock);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.rateHz) + " Hz, mode " + std::to_string(row.cpuMode));
        effect.setSampleRate(row.rateHz);
        effect.setParameter(kCPUmode, row.cpuMode);
        effect.suspend();
        effect.resume();
        effect.processDoubleReplacing(b.in, b.out, 0); // take the requests
        ASSERT_TRUE(runUntilFadeState(effect, b, FadeState::Idle));
        const RotaryEngine& engine = effect.rotaryEngine();
        EXPECT_EQ(engine.hostRate(), row.engineRateHz);
        EXPECT_EQ(engine.factor(), row.factor);
        EXPECT_EQ(engine.internalRate(), row.engineRateHz / row.factor);
    }
}

#if defined(__SSE2__)
unsigned gCsrDuringCall = 0;

// Answers like a host with every pin connected and notes the processor's
// floating-point mode while the effect asks it from inside a process call.
VstIntPtr ZYL_VST_CALL csrProbeHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    if (opcode == audioMasterVersion) return kVstVersion;
    if (opcode == audioMasterPinConnected) gCsrDuringCall = _mm_getcsr();
    return 0;
}

TEST(BlockProcessing, FlushToZeroHoldsOnlyDuringTheCall)
{
    constexpr unsigned kFtzDaz = (1u << 15) | (1u << 6);
    // The default mode (all exceptions masked, round to nearest, no flags)
    // and one with the invalid-operation flag already raised by the caller.
    const unsigned callerModes[] = {0x1F80u, 0x1F81u};
    RotaryEffect effect(csrProbeHost);
    Buffers b(kBlock);
    std::vector<float> inL(kBlock, 1e-39f), inR(kBlock, 0.5f), outL(kBlock), outR(kBlock);
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    const unsigned saved = _mm_getcsr();
    for (const unsigned mode : callerModes)
    {
        for (int precision = 0; precision < 2; ++precision)
        {
            SCOPED_TRACE(std::to_string(mode) + (precision ? " double" : " float"));
            gCsrDuringCall = 0;
            _mm_setcsr(mode);
            if (precision)
                effect.processDoubleReplacing(b.in, b.out, kBlock);
            else
                effect.processReplacing(in, out, kBlock);
            const unsigned after = _mm_getcsr();
            _mm_setcsr(saved);
            EXPECT_EQ(gCsrDuringCall & kFtzDaz, kFtzDaz);
            EXPECT_EQ(after, mode);
        }
    }
}
#endif

// A host callback that allocates nothing.
VstIntPtr ZYL_VST_CALL quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

TEST(BlockProcessing, ALongRunWithUpdatesAllocatesNothing)
{
    RotaryEffect effect(quietHost);
    effect.enableHostNotifications(); // automation goes to the host too
    Buffers b(kBlock);
    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    for (int i = 0; i < kBlock; ++i)
    {
        inL[i] = static_cast<float>(b.inL[i]);
        inR[i] = static_cast<float>(b.inR[i]);
    }
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};

    VstMidiEvent wheel{};
    wheel.type = kVstMidiType;
    wheel.byteSize = sizeof wheel;
    wheel.midiData[0] = static_cast<char>(0xB0);
    wheel.midiData[1] = 1;
    VstMidiEvent pedal = wheel;
    pedal.midiData[1] = 64;
    VstEvents events{};
    events.numEvents = 2;
    events.events[0] = reinterpret_cast<VstEvent*>(&wheel);
    events.events[1] = reinterpret_cast<VstEvent*>(&pedal);

    {
        // The counting operators are the ones linked in.
        AllocationCounter probe;
        int* volatile allocated = new int(0);
        delete allocated;
        ASSERT_EQ(probe.count(), 1);
    }

    // About 20 s of audio at 44.1 kHz; something changes every 43 blocks.
    constexpr int kBlocks = 1720;
    AllocationCounter counter;
    for (int k = 0; k < kBlocks; ++k)
    {
        const int step = k / 43;
        if (k % 43 == 0)
        {
            const float phase = static_cast<float>(step % 5) * 0.25f;
            effect.setParameter(kHDistance, phase);
            effect.setParameter(kSetup, 1.0f - phase);
            effect.setParameter(kSize, phase);
            effect.setParameter(kBypass, step % 4 == 1 ? 1.0f : 0.0f);
            effect.setParameter(kHHPF, phase);
            effect.setParameter(kBottom, 1.0f - phase);
            wheel.midiData[2] = static_cast<char>(step * 13 % 128);
            pedal.midiData[2] = static_cast<char>(step % 2 ? 127 : 0);
            effect.processEvents(&events);
        }
        if (k % 200 == 100) effect.setParameter(kCPUmode, static_cast<float>(step % 2));
        if (k % 300 == 150)
        {
            effect.suspend();
            effect.setSampleRate(step % 2 ? 48000.0f : 44100.0f);
            effect.resume();
        }
        if (k % 2)
            effect.processReplacing(in, out, kBlock);
        else
            effect.processDoubleReplacing(b.in, b.out, kBlock);
    }
    EXPECT_EQ(counter.count(), 0);
    EXPECT_TRUE(std::isfinite(outL[0]) && std::isfinite(b.outR[0]));
}

// trunc(v·(positions − 1) + 0.5) in single precision.
int position(float v, int positions)
{
    return static_cast<int>(v * static_cast<float>(positions - 1) + 0.5f);
}

TEST(BlockProcessing, AFactoryPresetGivesTheEngineTheStateItsValuesImply)
{
    // "Old Rotary", "Ramble", "Horn Mics", "Single Mic": Setup positions 2,
    // 3, 2 and 5, room sizes 5, 3, 4 and 2.
    const int slots[] = {3, 6, 15, 16};
    for (const int slot : slots)
    {
        const FactoryPreset preset = factoryPreset(slot);
        SCOPED_TRACE(preset.name);
        RotaryEffect effect(nullptr);
        const float globalsBefore[] = {effect.getParameter(kBypass), effect.getParameter(kCPUmode),
                                       effect.getParameter(kLever)};
        effect.selectPreset(slot);
        Buffers b(kBlock);
        // The Setup change is served behind the fade: run until it is over.
        for (int k = 0; k < 100; ++k)
            effect.processDoubleReplacing(b.in, b.out, kBlock);
        const RotaryEngine& engine = effect.rotaryEngine();
        ASSERT_EQ(engine.fadeState(), FadeState::Idle);
        ASSERT_EQ(engine.pendingUpdates(), 0u);

        for (int i = kMech; i <= kDGain; ++i)
            EXPECT_EQ(effect.getParameter(i), preset.values[i]) << "index " << i;
        // The global parameters stay what they were.
        EXPECT_EQ(effect.getParameter(kBypass), globalsBefore[0]);
        EXPECT_EQ(effect.getParameter(kCPUmode), globalsBefore[1]);
        EXPECT_EQ(effect.getParameter(kLever), globalsBefore[2]);

        const int setup = position(preset.values[kSetup], 6);
        const SetupPreset& row = kSetupPresets[static_cast<std::size_t>(setup)];
        EXPECT_DOUBLE_EQ(engine.setupGain(), row.setupGain);
        EXPECT_EQ(engine.ampOnly(), setup == 0);
        EXPECT_EQ(effect.getParameter(kBypassSpeakers), row.ampOnly);
        EXPECT_EQ(effect.getParameter(kHornMic1Angle), row.hornMic1Angle);
        EXPECT_EQ(effect.getParameter(kHornMic2Gain), row.hornMic2Gain);
        EXPECT_EQ(effect.getParameter(kHornMic2Panorama), row.hornMic2Pan);

        const int size = position(preset.values[kSize], 5) + 1;
        const EngineSettings& s = effect.parameterMapping().settings();
        EXPECT_EQ(s.roomSize, size);
        EXPECT_EQ(effect.getParameter(kEarlyReflRoomSize), roomSizePreset(size).roomSize);
        EXPECT_EQ(s.ampType, position(preset.values[kType], 3));
        EXPECT_DOUBLE_EQ(s.hornSlowRps, curve::speedRevPerSec(preset.values[kHSlowSpd]));
        EXPECT_DOUBLE_EQ(s.drumLevel, curve::level(preset.values[kDGain]));
    }
}

} // namespace
