// The audio entries as a host drives them: channel layouts, both
// precisions, the Bypass blend, block sizes, missing buffers, MIDI, and the
// texts a host shows.
#include "LoadedPlugin.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr double kRateHz = 44100.0;
constexpr int kBlock = 512;
constexpr VstInt32 kBypass = 0;
constexpr VstInt32 kLever = 2;

using Signal = std::vector<double>;

Signal sine(double hz, double amplitude, int frames)
{
    Signal s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[i] = amplitude * std::sin(2.0 * M_PI * hz * i / kRateHz);
    return s;
}

// Fixed-seed noise, rounded to single precision so that both entries hand
// the engine the same input.
Signal noise(unsigned seed, int frames)
{
    Signal s(static_cast<std::size_t>(frames));
    for (double& x : s)
    {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(0.5 * (static_cast<double>(seed >> 8) / (1u << 24) - 0.5));
    }
    return s;
}

struct Stereo
{
    Signal left, right;
};

// One instance at 44.1 kHz, resumed, as a host sets it up.
std::unique_ptr<PluginHost> startPlugin(VstInt32 inputs = 2, VstInt32 outputs = 2)
{
    auto host = std::make_unique<PluginHost>();
    if (!host->load(ZYL_PLUGIN_PATH)) return nullptr;
    host->setRecording(false);
    host->setSampleRate(static_cast<float>(kRateHz));
    host->setBlockSize(kBlock);
    host->setSpeakerArrangement(inputs, outputs);
    host->resume();
    return host;
}

// Processes `in` from `offset` in blocks of `block` frames into `out`
// (both sides), in the given precision. Input channel 1 and output channel 1
// are always real, separate buffers; the effect decides whether to use them.
void processRange(PluginHost& host, const Stereo& in, Stereo& out, std::size_t offset,
                  std::size_t frames, int block, bool doublePrecision)
{
    std::vector<float> fin[2], fout[2];
    for (std::size_t done = 0; done < frames;)
    {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(block), frames - done);
        const std::size_t at = offset + done;
        if (doublePrecision)
        {
            double* i[2] = {const_cast<double*>(&in.left[at]), const_cast<double*>(&in.right[at])};
            double* o[2] = {&out.left[at], &out.right[at]};
            host.processDoubleReplacing(i, o, static_cast<VstInt32>(n));
        }
        else
        {
            for (int c = 0; c < 2; ++c)
            {
                const Signal& src = c ? in.right : in.left;
                const Signal& dst = c ? out.right : out.left;
                fin[c].assign(src.begin() + at, src.begin() + at + n);
                fout[c].assign(dst.begin() + at, dst.begin() + at + n);
            }
            float* i[2] = {fin[0].data(), fin[1].data()};
            float* o[2] = {fout[0].data(), fout[1].data()};
            host.processReplacing(i, o, static_cast<VstInt32>(n));
            std::copy(fout[0].begin(), fout[0].end(), out.left.begin() + at);
            std::copy(fout[1].begin(), fout[1].end(), out.right.begin() + at);
        }
        done += n;
    }
}

Stereo outputFor(const Stereo& in, double fill)
{
    return {Signal(in.left.size(), fill), Signal(in.right.size(), fill)};
}

TEST(Process, EveryLayoutAndPrecisionGivesTheSameEngineResult)
{
    // Both engine inputs carry the same signal in every layout: a mono input
    // feeds the left buffer to both, a stereo one gets two equal buffers. The
    // second input buffer of a mono layout (or of a disconnected pin) holds
    // other noise that must not be heard; the second output buffer of a mono
    // layout must not be written.
    constexpr int kFrames = 44100;
    const Signal x = noise(7, kFrames);
    const Signal other = noise(99, kFrames);
    constexpr double kUntouched = 7.0;

    auto reference = startPlugin();
    ASSERT_TRUE(reference);
    const Stereo same{x, x};
    Stereo ref = outputFor(same, 0.0);
    processRange(*reference, same, ref, 0, kFrames, kBlock, true);
    ASSERT_NE(ref.left, x); // the effect is heard

    struct Row
    {
        VstInt32 inputs, outputs;
        bool inputPin1, outputPin1;
    };
    const Row rows[] = {
        {1, 1, true, true}, {1, 2, true, true},  {2, 1, true, true},
        {2, 2, true, true}, {2, 2, false, true}, {2, 2, true, false},
    };
    for (const Row& row : rows)
    {
        for (const bool doublePrecision : {false, true})
        {
            SCOPED_TRACE(std::to_string(row.inputs) + " in " + std::to_string(row.outputs) +
                         " out, pins " + std::to_string(row.inputPin1) +
                         std::to_string(row.outputPin1) + (doublePrecision ? ", 64" : ", 32"));
            auto host = startPlugin(row.inputs, row.outputs);
            ASSERT_TRUE(host);
            host->setPinConnected(false, 1, row.inputPin1);
            host->setPinConnected(true, 1, row.outputPin1);
            const bool rightInHeard = row.inputs == 2 && row.inputPin1;
            const Stereo in{x, rightInHeard ? x : other};
            Stereo out = outputFor(in, kUntouched);
            processRange(*host, in, out, 0, kFrames, kBlock, doublePrecision);

            const bool rightOutWritten = row.outputs == 2 && row.outputPin1;
            for (int i = 0; i < kFrames; ++i)
            {
                // The 32-bit entry differs only by its single-precision output.
                const double l = doublePrecision ? ref.left[i] : static_cast<float>(ref.left[i]);
                const double r = doublePrecision ? ref.right[i] : static_cast<float>(ref.right[i]);
                ASSERT_EQ(out.left[i], l) << "frame " << i;
                ASSERT_EQ(out.right[i], rightOutWritten ? r : kUntouched) << "frame " << i;
            }
        }
    }
}

TEST(Process, OutputDoesNotDependOnTheBlockSize)
{
    // After the start-up fade cycle has run (in equal blocks for every run),
    // with fixed parameters, the block length changes nothing.
    constexpr int kWarmUp = 44100;
    constexpr int kFrames = 2 * 44100;
    const Stereo in{noise(3, kWarmUp + kFrames), sine(330.0, 0.3, kWarmUp + kFrames)};
    Stereo expected;
    for (const int block : {512, 1, 7, 64, 4096})
    {
        SCOPED_TRACE("block " + std::to_string(block));
        auto host = startPlugin();
        ASSERT_TRUE(host);
        Stereo out = outputFor(in, 0.0);
        processRange(*host, in, out, 0, kWarmUp, kBlock, true);
        processRange(*host, in, out, kWarmUp, kFrames, block, true);
        if (block == 512)
        {
            expected = out;
            continue;
        }
        for (int i = kWarmUp; i < kWarmUp + kFrames; ++i)
        {
            ASSERT_EQ(out.left[i], expected.left[i]) << "frame " << i;
            ASSERT_EQ(out.right[i], expected.right[i]) << "frame " << i;
        }
    }
}

TEST(Process, BypassResumedOnIsTheDryInputFromTheFirstSample)
{
    constexpr int kFrames = 8192;
    const Stereo in{sine(440.0, 0.5, kFrames), noise(5, kFrames)};
    for (const bool doublePrecision : {false, true})
    {
        SCOPED_TRACE(doublePrecision ? "64" : "32");
        auto host = startPlugin();
        ASSERT_TRUE(host);
        host->setParameter(kBypass, 1.0f);
        host->suspend();
        host->resume();
        Stereo out = outputFor(in, 0.0);
        processRange(*host, in, out, 0, kFrames, kBlock, doublePrecision);
        for (int i = 0; i < kFrames; ++i)
        {
            const double l = doublePrecision ? in.left[i] : static_cast<float>(in.left[i]);
            ASSERT_EQ(out.left[i], l) << "frame " << i;
            ASSERT_EQ(out.right[i], in.right[i]) << "frame " << i;
        }
    }
}

TEST(Process, MovingBypassRampsWithATwentyMillisecondTimeConstant)
{
    // Instance `blended` switches Bypass at block starts; instance `wet`
    // never does and so shows the engine output y the blend works on. Each
    // output frame must be (1 - m)·y + m·x with m following the Bypass target
    // by m = (target - m)·c + m per frame, and no step may exceed what the
    // two signals and the ramp can produce between neighbouring frames:
    // |Δout| <= max(|Δy|, |Δx|) + c·|x - y|.
    constexpr int kWarmUp = 44100;
    constexpr int kFrames = 44100;
    const Stereo in{sine(440.0, 0.5, kWarmUp + kFrames), sine(660.0, 0.5, kWarmUp + kFrames)};
    auto blended = startPlugin();
    auto wet = startPlugin();
    ASSERT_TRUE(blended && wet);
    Stereo out = outputFor(in, 0.0);
    Stereo y = outputFor(in, 0.0);
    processRange(*blended, in, out, 0, kWarmUp, kBlock, true);
    processRange(*wet, in, y, 0, kWarmUp, kBlock, true);

    const double c = 1.0 - std::exp(-1.0 / (0.02 * kRateHz));
    double m = 0.0;
    double target = 0.0;
    double worstExcess = -1.0;
    double highestMix = 0.0;
    for (int k = 0; k * kBlock < kFrames; ++k)
    {
        // On for about 150 ms, off for 100 ms, and so on: each switch comes
        // before the ramp has settled.
        const int phase = k % 22;
        if (phase == 0 || phase == 13)
        {
            target = phase == 0 ? 1.0 : 0.0;
            blended->setParameter(kBypass, static_cast<float>(target));
        }
        const std::size_t at = static_cast<std::size_t>(kWarmUp + k * kBlock);
        const std::size_t n = std::min<std::size_t>(kBlock, kWarmUp + kFrames - at);
        processRange(*blended, in, out, at, n, kBlock, true);
        processRange(*wet, in, y, at, n, kBlock, true);
        for (std::size_t i = at; i < at + n; ++i)
        {
            m = ((target - m) * c + m + 1e-12) - 1e-12;
            highestMix = std::max(highestMix, m);
            for (int side = 0; side < 2; ++side)
            {
                const Signal& xs = side ? in.right : in.left;
                const Signal& ys = side ? y.right : y.left;
                const Signal& os = side ? out.right : out.left;
                ASSERT_NEAR(os[i], (1.0 - m) * ys[i] + m * xs[i], 1e-12) << "frame " << i;
                const double bound =
                    std::max(std::abs(ys[i] - ys[i - 1]), std::abs(xs[i] - xs[i - 1])) +
                    c * std::abs(xs[i - 1] - ys[i - 1]);
                worstExcess = std::max(worstExcess, std::abs(os[i] - os[i - 1]) - bound);
            }
        }
    }
    EXPECT_LE(worstExcess, 1e-12);
    // About 69 ms (3043 frames) after a switch the blend has covered 96.8 %.
    EXPECT_GT(highestMix, 0.968);
}

TEST(Process, MissingBuffersAndNegativeLengthsTouchNoAudio)
{
    auto host = startPlugin();
    ASSERT_TRUE(host);
    constexpr double kUntouched = 3.0;
    std::vector<double> inL(kBlock, 0.1), inR(kBlock, 0.1);
    std::vector<double> outL(kBlock, kUntouched), outR(kBlock, kUntouched);
    double* in[2] = {inL.data(), inR.data()};
    double* out[2] = {outL.data(), outR.data()};
    double* noLeftIn[2] = {nullptr, inR.data()};
    double* noLeftOut[2] = {nullptr, outR.data()};
    host->processDoubleReplacing(nullptr, out, kBlock);
    host->processDoubleReplacing(in, nullptr, kBlock);
    host->processDoubleReplacing(noLeftIn, out, kBlock);
    host->processDoubleReplacing(in, noLeftOut, kBlock);
    host->processDoubleReplacing(in, out, -kBlock);
    host->processDoubleReplacing(in, out, 0);
    EXPECT_TRUE(std::all_of(outL.begin(), outL.end(), [&](double v) { return v == kUntouched; }));
    EXPECT_TRUE(std::all_of(outR.begin(), outR.end(), [&](double v) { return v == kUntouched; }));

    // The effect goes on working, also with a block above the announced size.
    std::vector<double> longIn(4 * kBlock, 0.1), longL(4 * kBlock), longR(4 * kBlock);
    double* li[2] = {longIn.data(), longIn.data()};
    double* lo[2] = {longL.data(), longR.data()};
    host->processDoubleReplacing(li, lo, 4 * kBlock);
    EXPECT_TRUE(std::all_of(longL.begin(), longL.end(), [](double v) { return std::isfinite(v); }));
}

TEST(Process, NonFiniteOrHugeInputNeverReachesTheOutput)
{
    // One block of NaN, infinity or the largest float (which the engine's
    // gains carry beyond the 32-bit range), then a sine: every output frame
    // is finite, and once the engine has been rebuilt the sine is heard.
    constexpr int kFrames = 2 * 44100;
    const Signal tone = sine(440.0, 0.3, kFrames);
    const double rows[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 3.4e38};
    for (const double bad : rows)
    {
        for (const bool doublePrecision : {false, true})
        {
            SCOPED_TRACE(std::to_string(bad) + (doublePrecision ? ", 64" : ", 32"));
            auto host = startPlugin();
            ASSERT_TRUE(host);
            Stereo in{tone, tone};
            std::fill(in.left.begin() + 22050, in.left.begin() + 22050 + kBlock, bad);
            Stereo out = outputFor(in, 0.0);
            processRange(*host, in, out, 0, kFrames, kBlock, doublePrecision);
            for (int i = 0; i < kFrames; ++i)
            {
                ASSERT_TRUE(std::isfinite(out.left[i])) << "frame " << i;
                ASSERT_TRUE(std::isfinite(out.right[i])) << "frame " << i;
            }
            double energy = 0.0;
            for (int i = kFrames - 11025; i < kFrames; ++i)
                energy += out.left[i] * out.left[i];
            EXPECT_GT(std::sqrt(energy / 11025), 0.01);
        }
    }
}

std::vector<float> leverAutomation(const PluginHost& host)
{
    std::vector<float> values;
    for (const HostCall& call : host.callsWith(audioMasterAutomate))
        if (call.index == kLever) values.push_back(call.opt);
    return values;
}

TEST(Process, ModWheelAndSustainPedalMoveLeverWithAutomation)
{
    auto host = startPlugin();
    ASSERT_TRUE(host);
    host->setRecording(true);
    host->clearCalls();

    // Data 127 is exactly fast; a pedal release first re-sends the present
    // lever, then slow; a pedal press re-sends, then fast.
    EXPECT_EQ(host->processEvents({PluginHost::midiEvent(0xB0, 1, 127)}), 1);
    EXPECT_EQ(host->getParameter(kLever), 1.0f);
    EXPECT_EQ(host->processEvents({PluginHost::midiEvent(0xB3, 64, 0)}), 1);
    EXPECT_EQ(host->getParameter(kLever), 0.0f);
    EXPECT_EQ(host->processEvents({PluginHost::midiEvent(0xB0, 64, 64)}), 1);
    EXPECT_EQ(host->getParameter(kLever), 1.0f);
    EXPECT_EQ(leverAutomation(*host), (std::vector<float>{1.0f, 1.0f, 0.0f, 0.0f, 1.0f}));

    // Notes and other controllers change nothing.
    host->clearCalls();
    host->processEvents({PluginHost::midiEvent(0x90, 60, 100), PluginHost::midiEvent(0xB0, 7, 0)});
    EXPECT_EQ(host->getParameter(kLever), 1.0f);
    EXPECT_TRUE(host->callsWith(audioMasterAutomate).empty());
    EXPECT_EQ(host->dispatch(effProcessEvents, 0, 0, nullptr), -1); // a missing list
}

TEST(Process, HostSeesValueTextsAndUnits)
{
    struct Row
    {
        VstInt32 index;
        float value;
        const char* display;
        const char* label;
    };
    const Row rows[] = {
        {0, 1.0f, "On", " "},
        {1, 0.0f, "LowCPU", " "},
        {1, 1.0f, "Brilliant", " "},
        {2, 0.5f, "50", " "},
        {2, 0.0f, "Chorale", " "},
        {10, 0.4f, "FrontDiagonal", " "},    // trunc(0.4·5 + 0.5) = 2
        {10, 0.8f, "OppositeDiagonal", " "}, // position 4: the longest text
        {13, 0.75f, "10.0", "dB"},           // 0.75·40 - 20 dB
        {13, 0.0f, "-20.0", "dB"},
        {14, 0.5f, "3", " "}, // trunc(0.5·4 + 0.5) + 1
        {22, 0.0f, "Off", " "},
        {35, 0.0f, "OFF", " "},
        {35, 1.0f / 17.0f, "Ch 1", " "},
        {35, 1.0f, "OMNI", " "},
    };
    auto host = startPlugin();
    ASSERT_TRUE(host);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.index) + " = " + std::to_string(row.value));
        host->setParameter(row.index, row.value);
        EXPECT_EQ(host->parameterDisplay(row.index), row.display);
        EXPECT_EQ(host->parameterLabel(row.index), row.label);
    }
}

} // namespace
