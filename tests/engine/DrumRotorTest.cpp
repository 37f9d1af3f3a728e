#include "engine/DrumRotor.h"
#include "engine/RotorTables.h"

#include "RotorTestSupport.h"
#include "SineResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace
{
constexpr double kK = 0.0029386699579770194; // seconds per metre, 1/340.29
constexpr double kPi = std::numbers::pi;

// |H| at f of the one-pole low-pass y = (y − x)·p + x, and of its
// complement x − y, the splitter's high band.
double onePoleLowPassGain(double pole, double f, double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / rate);
    return std::abs((1.0 - pole) / (1.0 - pole * z1));
}
double onePoleHighBandGain(double pole, double f, double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / rate);
    return std::abs(pole * (1.0 - z1) / (1.0 - pole * z1));
}

// A stopped drum with a flat distance law (every level 1), linear body.
void configureStoppedFlat(DrumRotor& d, double rate, double splitterHz)
{
    configureDrum(d, rate);
    d.setSlowSpeed(0.0);
    d.setFastSpeed(0.0);
    d.setRotorRate(rate, 1);
    d.setAttenuation(0.0);
    d.setFilterSaturation(0.0);
    d.setSplitterFrequency(splitterHz);
    d.rayGains().staticRay = 0.0;
    d.updateGeometry();
    d.rebuildFilters();
    d.resetState();
}
} // namespace

TEST(DrumRotor, SplitterAboveTheBandSilencesTheRaysAndKeepsTheLowStatic)
{
    const double rate = 44100.0;
    const double probe = 100.0;
    const double highSplit = 15000.0, lowSplit = 10.0;
    DrumRotor high(RotorModel::Full), low(RotorModel::Full);
    configureStoppedFlat(high, rate, highSplit);
    configureStoppedFlat(low, rate, lowSplit);

    // Stopped, the drum is linear and time-invariant: the rays differ only
    // by the splitter's high band.
    const double rayHigh =
        std::abs(sineResponse([&](double x) { return high.process(x); }, rate, probe));
    const double rayLow =
        std::abs(sineResponse([&](double x) { return low.process(x); }, rate, probe));
    const double highBand = [&](double hz)
    { return onePoleHighBandGain(std::exp(-2 * kPi * hz / rate), probe, rate); }(highSplit);
    const double lowBand = [&](double hz)
    { return onePoleHighBandGain(std::exp(-2 * kPi * hz / rate), probe, rate); }(lowSplit);
    EXPECT_LT(highBand / lowBand, 0.01);
    EXPECT_NEAR(rayHigh / rayLow, highBand / lowBand, 0.02 * highBand / lowBand);

    // The low output carries the static ray: body, static low-pass, the
    // splitter's low band, then "LP static gain" times the gains in use
    // (front, back/sides twice where a side wall is seen, rays 3 and 4).
    DrumRotor probeDrum(RotorModel::Full);
    configureStoppedFlat(probeDrum, rate, highSplit);
    std::vector<BiquadFilter> body;
    for (const TypedFilterSetting& s : kDrumBody)
    {
        body.emplace_back(rate, s.type, s.frequencyHz, s.q, s.gainDb);
        body.back().setEnabled(true);
    }
    const double bodyGain = std::abs(sineResponse(
        [&](double x)
        {
            for (BiquadFilter& f : body)
                x = f.processPlain(x);
            return x;
        },
        rate, probe));
    const DrumRayGains& g = probeDrum.rayGains();
    const double gains =
        g.front + g.backSides * (probeDrum.region() == 1 ? 1.0 : 2.0) + g.ray3 + g.ray4;
    const double expected = bodyGain *
                            onePoleLowPassGain(std::pow(0.005, 20000.0 / rate), probe, rate) *
                            onePoleLowPassGain(std::exp(-2 * kPi * highSplit / rate), probe, rate) *
                            g.lowStatic * gains;
    const double lowOut = std::abs(sineResponse(
        [&](double x)
        {
            probeDrum.process(x);
            return probeDrum.lowOutput();
        },
        rate, probe));
    EXPECT_NEAR(lowOut, expected, 1e-3 * expected);
}

TEST(DrumRotor, ProjectionIsHeldAtMinusPointSevenInTheFullModelOnly)
{
    const double rate = 44100.0, speed = 6.5, fm = 0.2, micDistance = 0.35;
    struct Row
    {
        RotorModel model;
        double shortest; // metres of path beyond the microphone distance
        double longest;
        double shortestTolerance; // samples: exact where held, else phase sampling
    };
    // Full: (p·fm + D) with p ≥ −0.7. Simple: (p·fm + D − R + 2·fm), no limit.
    for (const Row& row : {Row{RotorModel::Full, micDistance - 0.7 * fm, micDistance + fm, 1e-9},
                           Row{RotorModel::Simple, fm, 3 * fm, 1e-3}})
    {
        SCOPED_TRACE(row.model == RotorModel::Full ? "full" : "simple");
        DrumRotor drum(row.model);
        configureDrum(drum, rate);
        drum.setFmRadius(fm);
        drum.setMicDistance(micDistance);
        drum.setSlowSpeed(speed);
        drum.setLever(1.0);
        drum.setRotorRate(rate, 1);
        drum.updateGeometry();
        drum.resetState();
        for (int n = 0; n < 1000; ++n)
            drum.process(0.0);
        double lo = 1e9, hi = -1e9;
        for (int n = 0; n < 2 * static_cast<int>(rate / speed); ++n)
        {
            drum.process(0.0);
            const double d = drum.probeRay(0).delaySamples;
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        EXPECT_NEAR(lo, row.shortest * rate * kK, row.shortestTolerance);
        EXPECT_NEAR(hi, row.longest * rate * kK, 1e-3);
    }
}

TEST(DrumRotor, BodyIsLinearWithoutSaturationOnly)
{
    // Doubling the input twice must multiply the output by 4 exactly when
    // the body does not saturate; with the default amount it compresses.
    for (double amount : {0.0, 0.016})
    {
        for (RotorModel model : {RotorModel::Full, RotorModel::Simple})
        {
            SCOPED_TRACE(testing::Message()
                         << amount << (model == RotorModel::Full ? " full" : " simple"));
            DrumRotor once(model), fourTimes(model);
            configureDrum(once, 44100.0);
            configureDrum(fourTimes, 44100.0);
            once.setFilterSaturation(amount);
            fourTimes.setFilterSaturation(amount);
            double deviation = 0.0, peak = 0.0;
            for (double x : whiteNoise(20000, 4.0))
            {
                const double y = once.process(x);
                const double y4 = fourTimes.process(4.0 * x);
                deviation = std::max(deviation, std::fabs(y4 - 4.0 * y));
                peak = std::max(peak, std::fabs(y4));
            }
            if (amount == 0.0)
                EXPECT_LT(deviation, 1e-9 * peak);
            else
                EXPECT_GT(deviation, 1e-4 * peak);
        }
    }
}
