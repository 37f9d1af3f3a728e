#include "engine/RotaryEngine.h"

#include "SineResponse.h"
#include "engine/RateConverter.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <numeric>
#include <random>
#include <vector>

namespace
{
constexpr double kPi = std::numbers::pi;
// Fade thresholds: -30 dB of the remaining distance.
constexpr double kFadeOutDone = 1.0 - 0.0316227766;
constexpr double kFadeInDone = 0.0316227766;

CpuMode modeOf(int m)
{
    return m == 0 ? CpuMode::LowCpu : CpuMode::Brilliant;
}

// Records what the engine asks of its effect.
class FakeHost : public EngineHost
{
  public:
    void applySetupSettings(const SetupPreset& preset) noexcept override
    {
        presets.push_back(preset);
        if (onSetup) onSetup(preset);
    }
    void onFullReset() noexcept override { ++fullResets; }

    std::vector<SetupPreset> presets;
    int fullResets = 0;
    std::function<void(const SetupPreset&)> onSetup;
};

struct Stereo
{
    std::vector<double> left, right;
    explicit Stereo(std::size_t n = 0) : left(n), right(n) {}
    std::size_t size() const { return left.size(); }
};

// The engine's two entries for the frames of a block.
enum class Entry
{
    FrameByFrame, // processFrame
    Span,         // processBlock
};

// One host block through the engine, as the block processing drives it.
void processBlock(RotaryEngine& e, const double* inL, const double* inR, double* outL, double* outR,
                  int n, Entry entry = Entry::FrameByFrame)
{
    e.beginBlock();
    if (entry == Entry::Span)
    {
        std::vector<EngineFrame> y(n);
        e.processBlock({inL, y.size()}, {inR, y.size()}, y);
        for (int i = 0; i < n; ++i)
        {
            outL[i] = y[i].left;
            outR[i] = y[i].right;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const EngineFrame y = e.processFrame(inL[i], inR[i]);
            outL[i] = y.left;
            outR[i] = y.right;
        }
    }
    e.endBlock();
}

// A whole signal in blocks of `block` frames.
Stereo process(RotaryEngine& e, const Stereo& in, int block, Entry entry = Entry::FrameByFrame)
{
    Stereo out(in.size());
    for (std::size_t start = 0; start < in.size(); start += block)
    {
        const int n = static_cast<int>(std::min<std::size_t>(block, in.size() - start));
        processBlock(e, &in.left[start], &in.right[start], &out.left[start], &out.right[start], n,
                     entry);
    }
    return out;
}

// Silent blocks until the update machine is idle with nothing pending.
void settle(RotaryEngine& e, int block = 512)
{
    std::vector<double> zero(block, 0.0), sink(block);
    for (int i = 0; i < 1000; ++i)
    {
        if (e.fadeState() == FadeState::Idle && e.pendingUpdates() == 0) return;
        processBlock(e, zero.data(), zero.data(), sink.data(), sink.data(), block);
    }
    FAIL() << "update machine never became idle";
}

// An engine as the effect brings it up: settings, initialise, the
// suspend/resume/suspend of construction, the host's resume, then idle.
std::unique_ptr<RotaryEngine> makeEngine(double rateHz, int cpuMode, EngineHost* host = nullptr,
                                         const std::function<void(RotaryEngine&)>& configure = {})
{
    auto e = std::make_unique<RotaryEngine>(host);
    e->setHostRate(rateHz);
    e->setCpuMode(modeOf(cpuMode));
    // Motor noise off unless a test wants it: it would hide the signal.
    e->setNoiseLevels(0.0, 0.0);
    if (configure) configure(*e);
    e->initialise();
    e->suspend();
    e->resume();
    e->suspend();
    e->resume();
    settle(*e);
    return e;
}

Stereo sine(double rateHz, double hz, double seconds, double amplitude = 0.25)
{
    Stereo s(static_cast<std::size_t>(rateHz * seconds));
    for (std::size_t i = 0; i < s.size(); ++i)
        s.left[i] = s.right[i] = amplitude * std::sin(2.0 * kPi * hz * i / rateHz);
    return s;
}

// Music-like test signal: two tones and some noise, different per channel.
Stereo testSignal(double rateHz, double seconds)
{
    Stereo s(static_cast<std::size_t>(rateHz * seconds));
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        const double t = i / rateHz;
        s.left[i] = 0.3 * std::sin(2.0 * kPi * 220.0 * t) + noise(rng);
        s.right[i] = 0.3 * std::sin(2.0 * kPi * 1760.0 * t) + noise(rng);
    }
    return s;
}

double rms(const std::vector<double>& x, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    to = std::min(to, x.size());
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += x[i] * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

double peak(const std::vector<double>& x, std::size_t from = 0)
{
    double m = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        m = std::max(m, std::fabs(x[i]));
    return m;
}

bool allFinite(const Stereo& s)
{
    auto finite = [](double x) { return std::isfinite(x); };
    return std::all_of(s.left.begin(), s.left.end(), finite) &&
           std::all_of(s.right.begin(), s.right.end(), finite);
}

// Samples of a per-sample fade step from `from` until it crosses `threshold`
// (upwards for a fade-out, downwards for a fade-in): the fade covers a
// fraction 1 - e^(-n/(0.02·rate)) of the distance after n samples.
long samplesToCross(double rateHz, bool fadeOut)
{
    const double keep = std::exp(-1.0 / (0.02 * rateHz));
    double remaining = 1.0;
    long n = 0;
    while (true)
    {
        remaining *= keep;
        ++n;
        const double fade = fadeOut ? 1.0 - remaining : remaining;
        if (fadeOut ? fade > kFadeOutDone : fade < kFadeInDone) return n;
    }
}
} // namespace

// ---------------------------------------------------------------------------
// Rate configuration

TEST(RateConfiguration, TableChoosesFactorAndFilter)
{
    struct Row
    {
        double hostHz;
        int cpuMode;
        int factor;
        const float* fir;
    };
    const Row rows[] = {
        {8000, 0, 2, kFirFactor2.data()},
        {8000, 1, 1, nullptr},
        {44100, 0, 2, kFirFactor2.data()},
        {44100, 1, 1, nullptr},
        {49999, 1, 1, nullptr},
        {50000, 1, 2, kFirFactor2.data()},
        {96000, 0, 4, kFirFactor4.data()},
        {96000, 1, 2, kFirFactor2.data()},
        {192000, 0, 8, kFirFactor8.data()},
        {192000, 1, 4, kFirFactor4.data()},
        // From 200 kHz both modes use factor 8: the choice never depends on history.
        {200000, 0, 8, kFirFactor8.data()},
        {200000, 1, 8, kFirFactor8.data()},
        {384000, 1, 8, kFirFactor8.data()},
        {1000000, 1, 8, kFirFactor8.data()},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.hostHz << " Hz, mode " << row.cpuMode);
        const RateChoice c = chooseRateConversion(row.hostHz, modeOf(row.cpuMode));
        EXPECT_EQ(c.factor, row.factor);
        EXPECT_EQ(c.fir, row.fir);
    }
}

TEST(RateConfiguration, FilterTapsSumToTheirStatedDcGain)
{
    // The three low-passes are stated with taps summing to these DC gains; a
    // mistyped tap shows here.
    const std::pair<const std::array<float, kFirTaps>*, double> tables[] = {
        {&kFirFactor2, 0.984453}, {&kFirFactor4, 0.977072}, {&kFirFactor8, 0.956461}};
    for (const auto& [table, sum] : tables)
        EXPECT_NEAR(std::accumulate(table->begin(), table->end(), 0.0), sum, 2e-6);
}

TEST(RateConfiguration, ConversionPassesTheBandWithTheFilterGainSquared)
{
    // Decimate, hand the kept samples straight back, interpolate: a tone in
    // the pass band comes out scaled by the filter's response twice (the
    // interpolation gain undoes the zero stuffing), |H(f)|²...
    struct Row
    {
        double hostHz;
        int cpuMode;
        double toneHz;
    };
    const Row rows[] = {{44100, 0, 1000}, {44100, 0, 7000}, {96000, 0, 3000}, {192000, 0, 5000}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.hostHz << " Hz, tone " << row.toneHz);
        RateConverter rc;
        rc.configure(row.hostHz, modeOf(row.cpuMode), true);
        rc.prepareOutputFilters();
        rc.clear();
        std::complex<double> h = 0.0;
        for (int k = 0; k < kFirTaps; ++k)
            h += static_cast<double>(rc.fir()[k]) *
                 std::polar(1.0, -2.0 * kPi * row.toneHz * k / row.hostHz);
        // ...and once by the anti-image low-pass in front of the interpolator.
        const BiquadCoefficients& c = rc.outputLowPass().designed();
        const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * row.toneHz / row.hostHz);
        const std::complex<double> lowPass =
            (c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1);
        const double expected = std::norm(h) * std::abs(lowPass);
        const std::complex<double> response = sineResponse(
            [&](double x)
            {
                double kept = 0.0;
                const double back = rc.decimate(x, kept) ? kept : 0.0;
                return rc.interpolate(back, back).left;
            },
            row.hostHz, row.toneHz, 0.1, 1.0);
        EXPECT_NEAR(std::abs(response), expected, 0.002 * expected);
    }
}

TEST(RateConfiguration, AntiImageLowPassGetsItsRateBeforeItsCutoff)
{
    // Cutoff just above the internal band: internal rate + 20 Hz per 44.1 kHz
    // of host rate. Designed at the old 44.1 kHz rate it would be held at
    // 0.499·44100 = 22006 Hz.
    RateConverter rc;
    rc.configure(96000, CpuMode::LowCpu, true);
    rc.prepareOutputFilters();
    EXPECT_EQ(rc.outputLowPass().sampleRate(), 96000);
    EXPECT_NEAR(rc.outputLowPass().frequency(), 24000 + 96000 * 20.0 / 44100, 1e-9);
}

TEST(RateConfiguration, InvalidHostRatesKeepTheLastValidRate)
{
    FakeHost host;
    auto e = makeEngine(96000, 1, &host);
    EXPECT_EQ(e->hostRate(), 96000);
    for (double bad : {0.0, -48000.0, std::nan(""), double(INFINITY), 999.0, 2e6})
        e->setHostRate(bad);
    EXPECT_EQ(e->hostRateSetting(), 96000);
    e->suspend();
    e->resume();
    settle(*e);
    EXPECT_EQ(e->hostRate(), 96000);
    EXPECT_EQ(e->factor(), 2);
    EXPECT_EQ(e->internalRate(), 48000);
}

TEST(RateConfiguration, CpuModeSwitchLeavesFactorGainAndFilter)
{
    struct Row
    {
        double hostHz;
        int cpuMode;
        int factor;
        const float* fir;
    };
    const Row rows[] = {{44100, 0, 2, kFirFactor2.data()},
                        {44100, 1, 1, nullptr},
                        {96000, 0, 4, kFirFactor4.data()},
                        {96000, 1, 2, kFirFactor2.data()}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.hostHz << " Hz, to mode " << row.cpuMode);
        FakeHost host;
        auto e = makeEngine(row.hostHz, 1 - row.cpuMode, &host);
        const int resetsBefore = host.fullResets;
        e->setCpuMode(modeOf(row.cpuMode));
        e->requestUpdate(kResetPending);
        settle(*e);
        EXPECT_EQ(host.fullResets, resetsBefore + 1);
        EXPECT_EQ(e->factor(), row.factor);
        EXPECT_EQ(e->interpGain(), row.factor);
        EXPECT_EQ(e->firTable(), row.fir);
        EXPECT_EQ(e->internalRate(), row.hostHz / row.factor);
    }
}

// ---------------------------------------------------------------------------
// Update machine

TEST(UpdateMachine, GeometryChangeFadesToDryServesOneItemPerBlockAndFadesBack)
{
    constexpr double kRate = 44100.0;
    constexpr int kBlock = 64;
    constexpr double kIn = 0.5;
    constexpr double kInputGain = 1.0;
    auto e = makeEngine(kRate, 1, nullptr, [](RotaryEngine& r) { r.setInputGain(kInputGain); });

    // A constant input: the smoothed dry signal settles on 0.5·gain·input,
    // while the engine's own output of a constant decays to nothing.
    const std::vector<double> in(kBlock, kIn);
    std::vector<double> outL(kBlock), outR(kBlock);
    for (int i = 0; i < 200; ++i)
        processBlock(*e, in.data(), in.data(), outL.data(), outR.data(), kBlock);
    const double dry = 0.5 * kInputGain * kIn;
    ASSERT_LT(std::fabs(outL.back()), 0.1 * dry);

    e->setHornMic1Angle(0.1);
    EXPECT_EQ(e->pendingUpdates(), 0u);
    e->requestUpdate(kGeometryMic1 | kNetworkPending);

    // Fade out: state 1 until the end of the block in which the fade passes
    // 0.968, about 69 ms (20 ms time constant, -30 dB).
    const long crossOut = samplesToCross(kRate, true);
    const int outBlocks = static_cast<int>((crossOut + kBlock - 1) / kBlock);
    EXPECT_NEAR(crossOut / kRate, 0.069, 0.001);
    for (int b = 1; b <= outBlocks; ++b)
    {
        processBlock(*e, in.data(), in.data(), outL.data(), outR.data(), kBlock);
        ASSERT_EQ(e->fadeState(), b < outBlocks ? FadeState::FadingOut : FadeState::Updating)
            << "block " << b;
        EXPECT_EQ(e->pendingUpdates(), kGeometryMic1 | kNetworkPending);
    }
    EXPECT_EQ(e->fade(), 1.0);

    // One item per block, in priority order, with the output exactly dry.
    const std::uint32_t leftAfter[] = {kNetworkPending, 0};
    for (std::uint32_t left : leftAfter)
    {
        processBlock(*e, in.data(), in.data(), outL.data(), outR.data(), kBlock);
        EXPECT_EQ(e->fadeState(), FadeState::Updating);
        EXPECT_EQ(e->pendingUpdates(), left);
        for (int i = 0; i < kBlock; ++i)
        {
            ASSERT_NEAR(outL[i], dry, 1e-12);
            ASSERT_NEAR(outR[i], dry, 1e-12);
        }
    }

    // Nothing left: the same block starts the fade back.
    processBlock(*e, in.data(), in.data(), outL.data(), outR.data(), kBlock);
    EXPECT_EQ(e->fadeState(), FadeState::FadingIn);
    EXPECT_LT(e->fade(), 1.0);
    const long crossIn = samplesToCross(kRate, false);
    const int inBlocks = static_cast<int>((crossIn + kBlock - 1) / kBlock);
    for (int b = 2; b <= inBlocks; ++b)
    {
        processBlock(*e, in.data(), in.data(), outL.data(), outR.data(), kBlock);
        ASSERT_EQ(e->fadeState(), b < inBlocks ? FadeState::FadingIn : FadeState::Idle)
            << "block " << b;
    }
    EXPECT_EQ(e->fade(), 0.0);
}

// Setters only store: cheap values apply at the next block start without a
// fade; heavy ones wait for the update their owner requests, which fades.
TEST(UpdateMachine, CheapSettingsApplyWithoutFadeHeavyOnesWaitForTheirRequest)
{
    struct Row
    {
        const char* name;
        std::function<void(RotaryEngine&)> change;
        std::uint32_t request; // 0: applied at the block start without a fade
    };
    const Row rows[] = {
        {"equaliser", [](RotaryEngine& e) { e.setEqBottom(6.0); }, 0},
        {"horn high-pass", [](RotaryEngine& e) { e.setHornHighPass(300.0); }, 0},
        {"lever", [](RotaryEngine& e) { e.setLever(0.0); }, 0},
        {"ray gain", [](RotaryEngine& e) { e.setHornRayGain(HornRay::Misc, 0.2); }, 0},
        {"saturation", [](RotaryEngine& e) { e.setFilterSaturation(RotorKind::Horn, 0.02); }, 0},
        {"mic 2 angle", [](RotaryEngine& e) { e.setHornMic2Angle(0.3); }, kGeometryMic2},
        {"drum distance", [](RotaryEngine& e) { e.setDrumMicDistance(1.2); },
         kGeometryDrumMic | kNetworkPending},
        {"horn flip", [](RotaryEngine& e) { e.setFlip(RotorKind::Horn, -1.0); },
         kGeometryMic1 | kGeometryMic2 | kGeometryHornSource | kNetworkPending},
        {"room", [](RotaryEngine& e) { e.setRoomSize(1.0); }, kRoomPending},
        {"setup", [](RotaryEngine& e) { e.setSetupPosition(3); }, kSetupPending},
        {"cpu mode", [](RotaryEngine& e) { e.setCpuMode(CpuMode::LowCpu); }, kResetPending},
    };
    auto e = makeEngine(44100, 1);
    std::vector<double> zero(256, 0.0), sink(256);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.change(*e);
        EXPECT_EQ(e->pendingUpdates(), 0u);
        processBlock(*e, zero.data(), zero.data(), sink.data(), sink.data(), 256);
        EXPECT_EQ(e->fadeState(), FadeState::Idle);
        if (row.request == 0) continue;
        e->requestUpdate(row.request);
        processBlock(*e, zero.data(), zero.data(), sink.data(), sink.data(), 256);
        EXPECT_EQ(e->fadeState(), FadeState::FadingOut);
        settle(*e);
    }
}

TEST(UpdateMachine, SuspendThenResumeRunPreparationThenResetBehindTheFade)
{
    FakeHost host;
    auto e = makeEngine(48000, 0, &host);
    const int resets = host.fullResets;
    e->suspend();
    e->resume();
    std::vector<double> zero(128, 0.0), sink(128);
    int blocks = 0;
    while (e->fadeState() != FadeState::Updating && blocks++ < 100)
        processBlock(*e, zero.data(), zero.data(), sink.data(), sink.data(), 128);
    ASSERT_EQ(e->fadeState(), FadeState::Updating);
    EXPECT_EQ(e->pendingUpdates(),
              kSuspendPending | kResetPending | kAllGeometry | kNetworkPending);

    // First the suspend preparation alone, still fully faded.
    processBlock(*e, zero.data(), zero.data(), sink.data(), sink.data(), 128);
    EXPECT_EQ(e->fadeState(), FadeState::Updating);
    EXPECT_EQ(e->fade(), 1.0);
    EXPECT_EQ(e->pendingUpdates(), kResetPending | kAllGeometry | kNetworkPending);
    EXPECT_EQ(host.fullResets, resets);

    // Then the full reset, which covers the geometry and the Setup it
    // re-applies, and starts the fade back in the same block.
    processBlock(*e, zero.data(), zero.data(), sink.data(), sink.data(), 128);
    EXPECT_EQ(host.fullResets, resets + 1);
    EXPECT_EQ(e->pendingUpdates(), 0u);
    EXPECT_EQ(e->fadeState(), FadeState::FadingIn);
}

// A full reset clears rings, ray states and the bank cascades, but the
// filters it snaps keep their histories. With only the bass-reflex port
// heard (horn path, drum rays and the other cross paths silent), the tube's
// DC tracker, the equaliser and the port (70 Hz, Q 9: a 41 ms decay) carry
// on through a resume, so once the fade is back at 0 the output is the one
// of an engine that never stopped. A port restarted from silence would still
// be 18 % short of its level there.
TEST(UpdateMachine, AResumeKeepsTheFilterHistoriesItDoesNotList)
{
    constexpr double kRate = 44100.0;
    const auto portOnly = [](RotaryEngine& e)
    {
        e.setHornGain(0.0);
        e.setDrumToHornGain(0.0);
        e.setHornToDrumGain(0.0);
        e.setPortToHornGain(0.0);
        for (int r = 0; r < static_cast<int>(DrumRay::kCount); ++r)
            e.setDrumRayGain(static_cast<DrumRay>(r), 0.0);
        e.setEqBottom(6.0);
    };
    const Stereo in = sine(kRate, 70.0, 1.0, 0.3);
    auto reference = makeEngine(kRate, 1, nullptr, portOnly);
    const Stereo expected = process(*reference, in, 512);

    auto e = makeEngine(kRate, 1, nullptr, portOnly);
    Stereo out(in.size());
    std::size_t idleFrom = 0;
    for (std::size_t start = 0; start < in.size(); start += 512)
    {
        if (start == 512 * 40) e->resume();
        const int n = static_cast<int>(std::min<std::size_t>(512, in.size() - start));
        processBlock(*e, &in.left[start], &in.right[start], &out.left[start], &out.right[start], n);
        if (start > 512 * 40 && idleFrom == 0 && e->fadeState() == FadeState::Idle)
            idleFrom = start + 512;
    }
    ASSERT_GT(idleFrom, 0u);
    ASSERT_LT(idleFrom + 4096, in.size());
    Stereo difference(in.size() - idleFrom);
    for (std::size_t i = idleFrom; i < in.size(); ++i)
        difference.left[i - idleFrom] = out.left[i] - expected.left[i];
    EXPECT_LT(rms(difference.left), 1e-9 * rms(expected.left, idleFrom));
}

TEST(UpdateMachine, RequestDuringFadeBackReversesItFromTheCurrentLevel)
{
    auto e = makeEngine(44100, 1);
    std::vector<double> zero(64, 0.0), sink(64);
    e->setDrumMicAngle(0.2);
    e->requestUpdate(kGeometryDrumMic | kNetworkPending);
    while (e->fadeState() != FadeState::FadingIn)
        processBlock(*e, zero.data(), zero.data(), sink.data(), sink.data(), 64);
    for (int i = 0; i < 5; ++i)
        processBlock(*e, zero.data(), zero.data(), sink.data(), sink.data(), 64);
    const double level = e->fade();
    ASSERT_GT(level, kFadeInDone);
    ASSERT_LT(level, 1.0);

    e->setDrumMicAngle(-0.2);
    e->requestUpdate(kGeometryDrumMic | kNetworkPending);
    processBlock(*e, zero.data(), zero.data(), sink.data(), sink.data(), 64);
    EXPECT_EQ(e->fadeState(), FadeState::FadingOut);
    // One block of the 20 ms fade toward 1 from where it was.
    const double keep = std::pow(std::exp(-1.0 / (0.02 * 44100.0)), 64);
    EXPECT_NEAR(e->fade(), 1.0 - (1.0 - level) * keep, 1e-9);
}

TEST(UpdateMachine, SetupPositionsWriteTheirTableAndGain)
{
    struct Row
    {
        int position;
        float ampOnly, mic2Gain, pan1, pan2;
        double setupGain;
    };
    // Position 0 is the amplifier alone; 5 silences microphone 2 and centres
    // both horn microphones.
    const Row rows[] = {{0, 1.0f, 0.5f, 0.0f, 1.0f, 1.0},
                        {2, 0.0f, 0.5f, 0.0f, 1.0f, 1.25892541179},
                        {5, 0.0f, 0.0f, 0.5f, 0.5f, 1.99526231497}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.position);
        FakeHost host;
        auto e = makeEngine(44100, 1, &host);
        host.presets.clear();
        e->setSetupPosition(row.position);
        e->requestUpdate(kSetupPending);
        settle(*e);
        ASSERT_EQ(host.presets.size(), 1u);
        const SetupPreset& p = host.presets[0];
        EXPECT_EQ(p.ampOnly, row.ampOnly);
        EXPECT_EQ(p.hornMic2Gain, row.mic2Gain);
        EXPECT_EQ(p.hornMic1Pan, row.pan1);
        EXPECT_EQ(p.hornMic2Pan, row.pan2);
        EXPECT_EQ(e->setupGain(), row.setupGain);
    }
}

TEST(UpdateMachine, SettingsWrittenBySetupAreServedInTheSameUpdate)
{
    // The effect answers applySetup by writing the microphone settings back
    // through the parameter door, which raises geometry updates; they are
    // served by the items after the setup item, within the same fade.
    FakeHost host;
    auto e = makeEngine(44100, 1, &host);
    RotaryEngine* engine = e.get();
    host.onSetup = [engine](const SetupPreset& p)
    {
        engine->setHornMic1Angle(p.hornMic1Angle - 0.5);
        engine->setHornMic2Angle(p.hornMic2Angle - 0.5);
        engine->requestUpdate(kGeometryMic1 | kGeometryMic2 | kNetworkPending);
    };
    e->setSetupPosition(4);
    e->requestUpdate(kSetupPending | kNetworkPending);
    std::vector<double> zero(64, 0.0), sink(64);
    while (e->fadeState() != FadeState::Updating)
        processBlock(*e, zero.data(), zero.data(), sink.data(), sink.data(), 64);
    const std::uint32_t afterEachItem[] = {kGeometryMic1 | kGeometryMic2 |
                                               kNetworkPending, // setup wrote the angles
                                           kNetworkPending,     // both microphones in one block
                                           0};
    for (std::uint32_t left : afterEachItem)
    {
        processBlock(*e, zero.data(), zero.data(), sink.data(), sink.data(), 64);
        EXPECT_EQ(e->pendingUpdates(), left);
        EXPECT_EQ(e->fadeState(), FadeState::Updating);
    }
    processBlock(*e, zero.data(), zero.data(), sink.data(), sink.data(), 64);
    EXPECT_EQ(e->fadeState(), FadeState::FadingIn);
}

// ---------------------------------------------------------------------------
// Signal behaviour

// Nor on the entry: a span of frames, with the running state held in locals
// for the block, gives what the frames one by one give.
TEST(EngineSignal, OutputDoesNotDependOnBlockSizeOrEntry)
{
    constexpr double kRate = 44100.0;
    const Stereo in = testSignal(kRate, 1.0);
    struct Case
    {
        int block;
        Entry entry;
    };
    const Case cases[] = {{1, Entry::FrameByFrame},  {7, Entry::FrameByFrame},
                          {64, Entry::FrameByFrame}, {4096, Entry::FrameByFrame},
                          {512, Entry::Span},        {7, Entry::Span}};
    for (int cpuMode : {0, 1})
    {
        SCOPED_TRACE(cpuMode);
        auto reference = makeEngine(kRate, cpuMode);
        const Stereo expected = process(*reference, in, 512);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.block);
            SCOPED_TRACE(c.entry == Entry::Span ? "span" : "frame by frame");
            auto e = makeEngine(kRate, cpuMode);
            const Stereo out = process(*e, in, c.block, c.entry);
            for (std::size_t i = 0; i < in.size(); ++i)
            {
                ASSERT_EQ(out.left[i], expected.left[i]) << i;
                ASSERT_EQ(out.right[i], expected.right[i]) << i;
            }
        }
    }
}

TEST(EngineSignal, SilenceDecaysWithoutMotorNoiseAndStaysSmallWithIt)
{
    constexpr double kRate = 44100.0;
    for (int cpuMode : {0, 1})
    {
        SCOPED_TRACE(cpuMode);
        auto quiet = makeEngine(kRate, cpuMode);
        process(*quiet, testSignal(kRate, 0.5), 512);
        // The slowest tail is the anti-image low-pass of "LowCPU": designed
        // at its 0.499·rate limit it keeps a pole at -0.99986 (a 22 kHz ring
        // with a 0.32 s time constant), so 1e-20 takes about 9 s. Below that
        // the add-and-subtract guards leave limit cycles near 1e-27.
        const Stereo tail = process(*quiet, Stereo(static_cast<std::size_t>(kRate * 11)), 512);
        const std::size_t lastSecond = tail.size() - static_cast<std::size_t>(kRate);
        EXPECT_LT(peak(tail.left, lastSecond), 1e-20);
        EXPECT_LT(peak(tail.right, lastSecond), 1e-20);

        // "Mech" at its default level: the rotors keep whooshing in silence,
        // well below the music and never non-finite.
        auto noisy = makeEngine(kRate, cpuMode, nullptr,
                                [](RotaryEngine& e) { e.setNoiseLevels(0.5, 9.26); });
        const Stereo music = process(*noisy, testSignal(kRate, 1.0), 512);
        const Stereo hum = process(*noisy, Stereo(static_cast<std::size_t>(kRate * 5)), 512);
        EXPECT_TRUE(allFinite(hum));
        EXPECT_GT(rms(hum.left), 1e-7);
        EXPECT_LT(rms(hum.left), 0.1 * rms(music.left));
    }
}

namespace
{
constexpr double kTremoloHz = 6.771;
constexpr double kProbeToneHz = 2205.0; // 20 samples per cycle at 44.1 kHz

// Amplitude and frequency modulation of a tone through horn microphone 1,
// at the rotor rate and at a few other rates.
struct Modulation
{
    double amDepth;      // relative amplitude swing at the rotor rate
    double fmHz;         // frequency swing at the rotor rate
    double amOthers = 0; // largest of the same at the other rates
    double fmOthers = 0;
};

Modulation measureHornModulation(const std::function<void(RotaryEngine&)>& configure)
{
    constexpr double kRate = 44100.0;
    constexpr int kCycle = 20;
    auto e = makeEngine(kRate, 1, nullptr,
                        [&](RotaryEngine& r)
                        {
                            r.setDrumGain(0.0); // the horn alone: no drum, no port
                            r.setHornMic2Gain(0.0);
                            r.setFastSpeed(RotorKind::Horn, kTremoloHz);
                            r.setAccelTime(RotorKind::Horn, 0.1);
                            r.setLever(0.0); // fast
                            configure(r);
                        });
    process(*e, sine(kRate, kProbeToneHz, 2.0), 512); // spin up
    const std::vector<double> y = process(*e, sine(kRate, kProbeToneHz, 4.0), 512).left;

    // Complex demodulation: mix down and average over one tone cycle, which
    // removes the image at twice the tone exactly; one value per cycle.
    std::vector<double> amplitude, phase;
    for (std::size_t start = 0; start + kCycle <= y.size(); start += kCycle)
    {
        std::complex<double> z = 0.0;
        for (int k = 0; k < kCycle; ++k)
            z += y[start + k] * std::polar(1.0, -2.0 * kPi * k / kCycle);
        amplitude.push_back(std::abs(z));
        phase.push_back(std::arg(z));
    }
    const double trackRate = kRate / kCycle;
    std::vector<double> frequency; // deviation from the tone, Hz
    for (std::size_t i = 1; i < phase.size(); ++i)
        frequency.push_back(std::remainder(phase[i] - phase[i - 1], 2.0 * kPi) * trackRate /
                            (2.0 * kPi));
    auto magnitudeAt = [&](const std::vector<double>& x, double hz)
    {
        const double mean = std::accumulate(x.begin(), x.end(), 0.0) / x.size();
        std::complex<double> sum = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i)
            sum += (x[i] - mean) * std::polar(1.0, -2.0 * kPi * hz * i / trackRate);
        return 2.0 * std::abs(sum) / x.size();
    };
    const double meanAmplitude =
        std::accumulate(amplitude.begin(), amplitude.end(), 0.0) / amplitude.size();
    Modulation m{magnitudeAt(amplitude, kTremoloHz) / meanAmplitude,
                 magnitudeAt(frequency, kTremoloHz)};
    for (double other : {2.5, 4.5, 9.0, 11.0, 16.0})
    {
        m.amOthers = std::max(m.amOthers, magnitudeAt(amplitude, other) / meanAmplitude);
        m.fmOthers = std::max(m.fmOthers, magnitudeAt(frequency, other));
    }
    return m;
}

// Fundamental (amplitude of the first harmonic) of the mouth projection over
// one turn, for a mouth half-width of w turns: -1 to 0 inside the arc of
// width w before the ray, 0 to +1 to 0 over the rest of the turn, 0 to -1
// in the arc of width w after it.
double projectionFundamental(double w)
{
    constexpr int kSteps = 200000;
    std::complex<double> sum = 0.0;
    for (int i = 0; i < kSteps; ++i)
    {
        const double phi = (i + 0.5) / kSteps;
        double p;
        if (phi <= w)
            p = std::sin(kPi * (phi - w) / (2.0 * w));
        else if (phi < 1.0 - w)
            p = std::sin(kPi * (phi - w) / (1.0 - 2.0 * w));
        else
            p = -std::sin(kPi * (phi - 1.0 + w) / (2.0 * w));
        sum += p * std::polar(1.0, -2.0 * kPi * phi);
    }
    return 2.0 * std::abs(sum) / kSteps;
}
} // namespace

TEST(EngineSignal, HornAtTremoloModulatesAmplitudeAndFrequencyAtTheRotorRate)
{
    // The shipped horn: every ray, reflections and floor/ceiling copies.
    const Modulation full = measureHornModulation([](RotaryEngine&) {});
    EXPECT_GT(full.amDepth, 0.1);
    EXPECT_GT(full.fmHz, 2.0);
    EXPECT_LT(full.amOthers, 0.2 * full.amDepth);
    EXPECT_LT(full.fmOthers, 0.2 * full.fmHz);

    // The direct ray alone, microphone in front at 1 m: the delay follows
    // the mouth's projection p(t)·fmRadius/c, so the frequency swings by
    // f0·2π·rotorHz·fmRadius/c times the fundamental of p (Doppler).
    constexpr double kFmRadiusM = 0.15;
    constexpr double kAmRadiusM = 0.2;
    constexpr double kMicDistanceM = 1.0;
    const Modulation direct = measureHornModulation(
        [](RotaryEngine& r)
        {
            for (int ray = 1; ray < static_cast<int>(HornRay::kCount); ++ray)
                r.setHornRayGain(static_cast<HornRay>(ray), 0.0);
            r.setHornRayGain(HornRay::Front, 1.0);
            r.setReflectionCoeff(RotorKind::Horn, 0.0);
            r.setHornMic1Angle(0.0);
            r.setHornMic1Distance(kMicDistanceM);
            r.setFmRadius(RotorKind::Horn, kFmRadiusM);
            r.setAmRadius(RotorKind::Horn, kAmRadiusM);
        });
    const double halfWidth = std::acos(kAmRadiusM / kMicDistanceM) / (2.0 * kPi);
    const double doppler = kProbeToneHz * 2.0 * kPi * kTremoloHz * kFmRadiusM / 340.29 *
                           projectionFundamental(halfWidth);
    EXPECT_NEAR(direct.fmHz, doppler, 0.1 * doppler);
    EXPECT_GT(direct.amDepth, 0.1);
}

TEST(EngineSignal, AmpOnlyGivesTheSameAmplifiedMonoOnBothSides)
{
    auto e = makeEngine(44100, 1, nullptr, [](RotaryEngine& r) { r.setAmpOnly(true); });
    Stereo in = testSignal(44100, 0.2);
    const Stereo out = process(*e, in, 256);
    EXPECT_GT(rms(out.left), 0.05);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out.left[i], out.right[i]);
}

TEST(EngineSignal, ExtremeHostRatesRunInsideTheirBuffers)
{
    struct Row
    {
        double hostHz;
        int cpuMode;
        double internalHz;
    };
    const Row rows[] = {{8000, 0, 4000},
                        {8000, 1, 8000},
                        {384000, 0, 48000},
                        {384000, 1, 48000},
                        {1000000, 1, 125000}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.hostHz << " Hz, mode " << row.cpuMode);
        // Farthest microphones, smallest radii: the longest cross paths.
        auto e = makeEngine(row.hostHz, row.cpuMode, nullptr,
                            [](RotaryEngine& r)
                            {
                                r.setHornMic1Distance(1.65);
                                r.setHornMic2Distance(1.98);
                                r.setDrumMicDistance(1.65);
                                r.setAmRadius(RotorKind::Horn, 0.125);
                                r.setAmRadius(RotorKind::Drum, 0.125);
                            });
        EXPECT_EQ(e->internalRate(), row.internalHz);
        const Stereo out = process(*e, sine(row.hostHz, 300.0, 0.5), 512);
        EXPECT_TRUE(allFinite(out));
        EXPECT_GT(rms(out.left, out.size() / 2), 1e-3);
    }
}

TEST(EngineSignal, NonFiniteInputAndOverflowRecover)
{
    constexpr double kRate = 44100.0;
    const Stereo music = testSignal(kRate, 1.0);
    Stereo bad = testSignal(kRate, 0.1);
    for (std::size_t i = 0; i < bad.size(); i += 3)
    {
        bad.left[i] = std::nan("");
        bad.right[i] = i % 2 ? INFINITY : -INFINITY;
    }
    Stereo huge(4096);
    std::fill(huge.left.begin(), huge.left.end(), 1e307);
    std::fill(huge.right.begin(), huge.right.end(), 1e307);

    for (int cpuMode : {0, 1})
    {
        SCOPED_TRACE(cpuMode);
        // "Thru": the tube and solid stages would tame even absurd levels.
        auto e = makeEngine(kRate, cpuMode, nullptr,
                            [](RotaryEngine& r) { r.setAmpType(AmpType::Thru); });
        const double reference = rms(process(*e, music, 512).left);

        // NaN and Inf count as silence.
        EXPECT_TRUE(allFinite(process(*e, bad, 512)));
        EXPECT_EQ(e->fadeState(), FadeState::Idle);

        // A finite input so large that the engine overflows: the frames
        // that are not finite play the input, and a full reset follows.
        EXPECT_TRUE(allFinite(process(*e, huge, 512)));
        EXPECT_NE(e->pendingUpdates() & kResetPending, 0u);

        settle(*e);
        const Stereo after = process(*e, music, 512);
        EXPECT_TRUE(allFinite(after));
        EXPECT_NEAR(rms(after.left), reference, 0.5 * reference);
    }
}

TEST(EngineRealtime, ProcessingAllocatesNothingThroughUpdatesSuspendAndModeSwitch)
{
    FakeHost host;
    host.presets.reserve(64); // the recording host itself must not allocate
    auto e = makeEngine(44100, 1, &host);
    const Stereo in = testSignal(44100, 0.25);
    std::vector<double> outL(in.size()), outR(in.size());
    auto run = [&]
    {
        for (std::size_t start = 0; start + 512 <= in.size(); start += 512)
            processBlock(*e, &in.left[start], &in.right[start], &outL[start], &outR[start], 512);
    };
    long allocations = 0;
    for (int round = 0; round < 6; ++round)
    {
        // Changes come from the parameter side, outside the counted section.
        switch (round)
        {
        case 1:
            e->setHornMic1Distance(1.4);
            e->setRoomSize(1.2);
            e->setSetupPosition(3);
            e->requestUpdate(kGeometryMic1 | kRoomPending | kSetupPending | kNetworkPending);
            break;
        case 2:
            e->suspend();
            e->setHostRate(96000);
            e->resume();
            break;
        case 3:
            e->setCpuMode(CpuMode::LowCpu);
            e->requestUpdate(kResetPending);
            break;
        case 4:
            e->setFlip(RotorKind::Horn, -1.0);
            e->requestUpdate(kGeometryMic1 | kGeometryMic2 | kGeometryHornSource | kNetworkPending);
            e->triggerSwitchClick();
            e->setEqPresence(6.0, 0.7);
            break;
        default:
            e->setLever(round % 2 ? 0.0 : 1.0);
            break;
        }
        AllocationCounter counter;
        run();
        run();
        allocations += counter.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(e->factor(), 4); // 96 kHz in LowCPU: the updates really ran
}
