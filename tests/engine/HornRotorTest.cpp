#include "engine/HornRotor.h"
#include "engine/RotorTables.h"

#include "RotorTestSupport.h"
#include "SineResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double kK = 0.0029386699579770194; // seconds per metre, 1/340.29

// Output gain of the full horn at microphone distance r (metres).
double expectedOutputGain(double r)
{
    return (1.3 - 0.5 * std::pow((r - 0.35) * 0.6060606060606061 + 0.1, 0.75)) * 0.97723722095;
}

// A stopped horn heard only along its front ray, with a flat distance law
// (attenuation exponent 0, so every level is 1).
void configureStoppedFrontRay(HornRotor& h, double rate, double fmRadius)
{
    h.setFlip(1.0);
    h.setRotorRate(rate, 1);
    h.setAmRadius(0.2);
    h.setFmRadius(fmRadius);
    h.setMicAngle(0.0);
    h.setMicDistance(1.0);
    h.setAttenuation(0.0);
    h.setReflectionCoeff(0.8);
    h.rayGains() = {};
    h.rayGains().front = 1.0;
    h.updateGeometry();
    h.rebuildFilters();
    h.resetState();
}
} // namespace

TEST(HornRotor, StoppedFrontRayIsTheInputDelayedThroughTheFrontColour)
{
    // Facing the microphone the mouth is fmRadius nearer than the axis: the
    // delay is (1 m − fmRadius)·rate·K. Choose fmRadius for 110 samples.
    const double rate = 44100.0;
    const int delay = 110;
    const double fm = 1.0 - delay / (rate * kK);
    HornRotor horn(RotorModel::Full);
    configureStoppedFrontRay(horn, rate, fm);

    // The same colour built from the tables: directivity and reflection
    // shelf at the front angle, then the body peaks.
    std::vector<BiquadFilter> chain;
    chain.emplace_back(rate, FilterType::Peak, 2200.0, 1.4, 7.0);
    chain.emplace_back(rate, FilterType::HighShelf, 6000.0, 0.7, 6.0);
    for (const FilterSetting& s : kHornBody)
        chain.emplace_back(rate, FilterType::Peak, s.frequencyHz, s.q, s.gainDb);
    for (BiquadFilter& f : chain)
        f.setEnabled(true);
    const double gain = expectedOutputGain(1.0);

    const std::vector<double> in = whiteNoise(2000, 1.0);
    std::vector<double> delayed(in.size(), 0.0);
    std::copy(in.begin(), in.end() - delay, delayed.begin() + delay);
    double worst = 0.0, peak = 0.0;
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        double expected = delayed[n];
        for (BiquadFilter& f : chain)
            expected = f.processPlain(expected);
        expected *= gain;
        const double y = horn.process(in[n]);
        worst = std::max(worst, std::fabs(y - expected));
        peak = std::max(peak, std::fabs(expected));
    }
    EXPECT_GT(peak, 0.1);
    EXPECT_LT(worst, 1e-9 * peak);
}

TEST(HornRotor, FrontRayDelaySwingsByFmRadiusOncePerRevolution)
{
    const double speed = 6.7; // rev/s
    const double fm = 0.15;
    const double micDistance = 1.0;
    for (double rate : {44100.0, 96000.0})
    {
        SCOPED_TRACE(rate);
        HornRotor horn(RotorModel::Full);
        configureHorn(horn, rate, 0.0);
        horn.setFmRadius(fm);
        horn.setMicDistance(micDistance);
        horn.setSlowSpeed(speed);
        horn.setLever(1.0);
        horn.setRotorRate(rate, 1); // at speed from the first sample
        horn.updateGeometry();
        horn.resetState();

        const int revolution = static_cast<int>(rate / speed);
        // Let the phase history fill past the ray's delay, then watch two turns.
        for (int n = 0; n < 1000; ++n)
            horn.process(0.0);
        std::vector<double> delay;
        for (int n = 0; n < 2 * revolution; ++n)
        {
            horn.process(0.0);
            delay.push_back(horn.probeRay(0).delaySamples);
        }
        const auto [lo, hi] = std::minmax_element(delay.begin(), delay.end());
        EXPECT_NEAR(*hi, (micDistance + fm) * rate * kK, 1e-3);
        EXPECT_NEAR(*lo, (micDistance - fm) * rate * kK, 1e-3);

        // The longest path comes round once per revolution.
        const auto first = std::max_element(delay.begin(), delay.begin() + revolution);
        const auto second =
            std::max_element(first + revolution / 2, first + revolution / 2 + revolution);
        EXPECT_NEAR(second - first, rate / speed, 2.0);
    }
}

TEST(HornRotor, ZeroReflectionCoefficientLeavesOnlyFrontAndStaticRays)
{
    // Every reflected ray and both floor/ceiling taps carry a power of the
    // reflection coefficient: at 0 the other gains cannot matter at all. A
    // coefficient above 0 is the control: there they must matter.
    for (double r : {0.0, 0.825})
    {
        SCOPED_TRACE(r);
        HornRotor all(RotorModel::Full), frontAndStatic(RotorModel::Full);
        configureHorn(all, 44100.0);
        configureHorn(frontAndStatic, 44100.0);
        all.setReflectionCoeff(r);
        frontAndStatic.setReflectionCoeff(r);
        const HornRayGains& g = all.rayGains();
        frontAndStatic.rayGains() = {};
        frontAndStatic.rayGains().front = g.front;
        frontAndStatic.rayGains().staticRay = g.staticRay;

        double difference = 0.0;
        for (double x : whiteNoise(20000, 1.0))
            difference =
                std::max(difference, std::fabs(all.process(x) - frontAndStatic.process(x)));
        if (r == 0.0)
            EXPECT_EQ(difference, 0.0);
        else
            EXPECT_GT(difference, 1e-3);
    }
}

TEST(HornRotor, QuarterTurnMicrophoneAnglesCountAsFront)
{
    struct Row
    {
        double angle;
        double sideSign;
    };
    for (const Row& row : {Row{0.0, 1.0}, Row{0.25, 1.0}, Row{-0.25, 1.0}, Row{0.2500001, -1.0},
                           Row{-0.2500001, -1.0}, Row{0.5, -1.0}})
    {
        SCOPED_TRACE(row.angle);
        for (RotorModel model : {RotorModel::Full, RotorModel::Simple})
        {
            HornRotor horn(model);
            horn.setMicAngle(row.angle);
            horn.updateGeometry();
            EXPECT_EQ(horn.sideSign(), row.sideSign);
        }
    }
}

TEST(HornRotor, MicrophoneOnTheAxisOrOnAnImageSourceStaysFinite)
{
    // A microphone at distance 0 sits on the front ray's source, one at
    // 0.86 m (0.48 m) to the side on the image in the far (near) side wall,
    // one at 0.05 m inside the mouth circle. None may divide by zero or take
    // acos beyond 1.
    struct Row
    {
        double angle;
        double distance;
    };
    for (const Row& row : {Row{0.0, 0.0}, Row{0.25, 0.86}, Row{-0.25, 0.48}, Row{0.0, 0.05}})
    {
        SCOPED_TRACE(row.distance);
        for (RotorModel model : {RotorModel::Full, RotorModel::Simple})
        {
            HornRotor horn(model);
            configureHorn(horn, 44100.0, row.angle);
            horn.setMicDistance(row.distance);
            horn.updateGeometry();
            EXPECT_TRUE(std::isfinite(horn.levelScale()));
            for (int j = 0; j < HornRotor::kRays; ++j)
                EXPECT_GT(horn.ray(j).halfWidthTurns, 0.0);
            bool finite = true;
            for (double x : whiteNoise(4000, 1.0))
                finite = finite && std::isfinite(horn.process(x));
            EXPECT_TRUE(finite);
        }
    }
}

TEST(HornRotor, FlipToTheStoredValueChangesNothing)
{
    HornRotor once(RotorModel::Full), twice(RotorModel::Full);
    configureHorn(once, 44100.0);
    configureHorn(twice, 44100.0);
    const std::vector<double> in = whiteNoise(6000, 1.0);
    double difference = 0.0;
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        if (n == 3000) twice.setFlip(1.0);
        difference = std::max(difference, std::fabs(once.process(in[n]) - twice.process(in[n])));
    }
    EXPECT_EQ(difference, 0.0);
}

TEST(HornRotor, SilenceAfterLoudInputDecaysCleanly)
{
    for (double rate : {22050.0, 44100.0, 96000.0, 192000.0})
    {
        for (RotorModel model : {RotorModel::Full, RotorModel::Simple})
        {
            SCOPED_TRACE(testing::Message()
                         << rate << (model == RotorModel::Full ? " full" : " simple"));
            HornRotor horn(model);
            configureHorn(horn, rate);
            bool finite = true;
            for (double x : whiteNoise(static_cast<std::size_t>(0.3 * rate), 1.0))
                finite = finite && std::isfinite(horn.process(x));
            // The slowest body resonance (390 Hz, Q 40) decays with a time
            // constant of Q/(π·f) = 33 ms: 2.5 s take it far below 1e-20.
            const long silence = static_cast<long>(2.5 * rate);
            const long tail = static_cast<long>(0.25 * rate);
            double tailPeak = 0.0;
            bool clean = true;
            for (long n = 0; n < silence; ++n)
            {
                const double y = horn.process(0.0);
                clean = clean && isCleanSample(y);
                if (n >= silence - tail) tailPeak = std::max(tailPeak, std::fabs(y));
            }
            EXPECT_TRUE(finite);
            EXPECT_TRUE(clean);
            EXPECT_LT(tailPeak, 1e-20);
        }
    }
}

TEST(HornRotor, RotorRateIsTheTrueRateWithinTheRings)
{
    // Slow rates run as they are (no 11025 Hz floor); rates the rings cannot
    // cover run at the largest one they can; invalid rates fall back.
    struct Row
    {
        double requested;
        double expected;
    };
    const Row rows[] = {
        {8000.0, 8000.0}, {1000.0, 1000.0},    {192000.0, 192000.0},    {384000.0, kMaxRotorRateHz},
        {0.0, 44100.0},   {-48000.0, 44100.0}, {std::nan(""), 44100.0}, {2e6, 44100.0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.requested);
        HornRotor horn(RotorModel::Full);
        DrumRotor drum(RotorModel::Full);
        configureHorn(horn, row.requested);
        configureDrum(drum, row.requested);
        EXPECT_EQ(horn.rate(), row.expected);
        EXPECT_EQ(drum.rate(), row.expected);
        EXPECT_EQ(horn.noisePlayer()->sampleRate(), row.expected);
        EXPECT_DOUBLE_EQ(horn.zDelay2(), 0.135 * row.expected * kK);

        // The farthest microphone at the highest rate still reads inside
        // the rings: the output stays finite.
        horn.setMicDistance(1.98);
        horn.updateGeometry();
        bool finite = true;
        for (double x : whiteNoise(8000, 1.0))
            finite = finite && std::isfinite(horn.process(x)) && std::isfinite(drum.process(x));
        EXPECT_TRUE(finite);
    }
}
