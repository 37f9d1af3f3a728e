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

TEST(HornRotor, FloorAndCeilingDelaysFollowTheRotorRate)
{
    // The two taps are fixed extra paths (0.07 m, 0.135 m): in samples they
    // scale with the rate the rotor really runs at, clamped or not.
    for (double rate : {8000.0, 44100.0, 192000.0, 384000.0})
    {
        SCOPED_TRACE(rate);
        HornRotor horn(RotorModel::Full);
        configureHorn(horn, rate);
        EXPECT_DOUBLE_EQ(horn.zDelay1(), 0.07 * horn.rate() * kK);
        EXPECT_DOUBLE_EQ(horn.zDelay2(), 0.135 * horn.rate() * kK);
    }
}
