#include "engine/MotorNoise.h"
#include "engine/MotorNoiseTables.h"

#include "SineResponse.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Kind = MotorNoise::Kind;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kLowRevPerSec = 0.78;
constexpr double kHighRevPerSec = 7.5;

const char* kindName(Kind kind)
{
    switch (kind)
    {
    case Kind::HornLeft:
        return "horn left";
    case Kind::HornRight:
        return "horn right";
    case Kind::Drum:
        break;
    }
    return "drum";
}

// A player at full volumes, 0.3 m (distance gain 1), microphone level 1.
MotorNoise makePlayer(Kind kind, double rateHz, double slowK = 1.0, double fastK = 1.0)
{
    MotorNoise p(kind);
    p.setSampleRate(rateHz);
    p.setDistance(0.3);
    p.setSlowVolume(slowK);
    p.setFastVolume(fastK);
    p.setClickVolume(1.0);
    return p;
}

// Runs the player at a constant speed; returns its output.
std::vector<double> run(MotorNoise& p, double revPerSec, int samples, double level = 1.0)
{
    std::vector<double> out(samples);
    const double increment = revPerSec * (1.0 / p.sampleRate());
    for (double& y : out)
    {
        p.update(level, 0.0, 0.0, increment);
        y = p.process();
    }
    return out;
}

// Runs the player at a constant speed without keeping the output (no
// allocation); returns the output energy.
double drive(MotorNoise& p, double revPerSec, int samples)
{
    const double increment = revPerSec * (1.0 / p.sampleRate());
    double energy = 0.0;
    for (int i = 0; i < samples; ++i)
    {
        p.update(1.0, 0.0, 0.0, increment);
        const double y = p.process();
        energy += y * y;
    }
    return energy;
}

double rms(const std::vector<double>& s, std::size_t from = 0)
{
    double sum = 0.0;
    for (std::size_t n = from; n < s.size(); ++n)
        sum += s[n] * s[n];
    return std::sqrt(sum / static_cast<double>(s.size() - from));
}

struct LoopTable
{
    const char* name;
    const float* data;
    int length;
    int revolutions; // 0: not read by angle
    bool swells;     // air noise that swells once per revolution
};
const LoopTable kLoopTables[] = {
    {"hornRotation", kHornRotation, kHornRotationLength, kHornRotationRevolutions, true},
    {"hornLoopLeft", kHornLoopLeft, kHornLoopLength, 0, false},
    {"hornLoopRight", kHornLoopRight, kHornLoopLength, 0, false},
    {"drumRotation", kDrumRotation, kDrumRotationLength, kDrumRotationRevolutions, true},
    {"drumLoop", kDrumLoop, kDrumLoopLength, kDrumLoopRevolutions, false},
};
} // namespace

// A seam would show as a step (first difference) or a kink (second
// difference) at the wrap far above the table's typical ones; a splice of
// two unrelated noise ends is about ten times the typical step.
TEST(MotorNoiseTables, LoopsWrapWithoutAStep)
{
    for (const LoopTable& t : kLoopTables)
    {
        SCOPED_TRACE(t.name);
        const float* x = t.data;
        const int n = t.length;
        for (int j = 0; j < kLoopTailSamples; ++j)
            EXPECT_EQ(x[n + j], x[j]) << "appended sample " << j;

        double d1 = 0.0, d2 = 0.0, peak = 0.0;
        for (int i = 1; i < n; ++i)
        {
            const double a = x[i] - x[i - 1];
            const double b = x[i + 1] - 2.0 * x[i] + x[i - 1];
            d1 += a * a;
            d2 += b * b;
            peak = std::max(peak, std::fabs(static_cast<double>(x[i])));
            ASSERT_TRUE(std::isfinite(x[i]));
        }
        const double rmsD1 = std::sqrt(d1 / (n - 1));
        const double rmsD2 = std::sqrt(d2 / (n - 1));
        EXPECT_LT(std::fabs(x[0] - x[n - 1]), 4.0 * rmsD1);
        EXPECT_LT(std::fabs(x[n] - 2.0 * x[n - 1] + x[n - 2]), 4.0 * rmsD2);
        EXPECT_LT(std::fabs(x[n + 1] - 2.0 * x[n] + x[n - 1]), 4.0 * rmsD2);
        // Quiet material with real content.
        EXPECT_GT(rmsD1, 0.0);
        EXPECT_LE(peak, 0.5);
    }
}

// Folded over the stated revolution count, the loudness of a rotation table
// has one maximum per revolution, with its minimum half a turn away.
TEST(MotorNoiseTables, RotationNoiseSwellsOncePerRevolution)
{
    constexpr int kBins = 16;
    for (const LoopTable& t : kLoopTables)
    {
        if (!t.swells) continue;
        SCOPED_TRACE(t.name);
        std::vector<double> energy(kBins, 0.0);
        std::vector<int> count(kBins, 0);
        for (long i = 0; i < t.length; ++i)
        {
            const long turns = i * t.revolutions;
            const int bin = static_cast<int>((turns % t.length) * kBins / t.length);
            energy[bin] += static_cast<double>(t.data[i]) * t.data[i];
            ++count[bin];
        }
        for (int b = 0; b < kBins; ++b)
            energy[b] /= count[b];
        const auto maxBin = std::max_element(energy.begin(), energy.end()) - energy.begin();
        const auto minBin = std::min_element(energy.begin(), energy.end()) - energy.begin();
        EXPECT_GT(energy[maxBin], 2.0 * energy[minBin]);
        const long apart = std::labs(maxBin - minBin);
        EXPECT_GE(std::min(apart, kBins - apart), kBins / 2 - 2);
    }
}

TEST(MotorNoiseTables, ClickDecaysAndEndsOnItsTrailingZero)
{
    const float* c = kSwitchClick;
    EXPECT_EQ(c[kSwitchClickLength], 0.0f);
    double total = 0.0, tail = 0.0, peak = 0.0;
    int peakAt = 0;
    const int tailStart = kSwitchClickLength - static_cast<int>(0.01 * kNoiseTableRateHz);
    for (int i = 0; i < kSwitchClickLength; ++i)
    {
        const double e = static_cast<double>(c[i]) * c[i];
        total += e;
        if (i >= tailStart) tail += e;
        if (std::fabs(c[i]) > peak)
        {
            peak = std::fabs(c[i]);
            peakAt = i;
        }
    }
    EXPECT_LT(peakAt, static_cast<int>(0.005 * kNoiseTableRateHz));
    EXPECT_LE(peak, 0.5);
    EXPECT_LT(tail, 1e-4 * total);
    EXPECT_LT(std::fabs(c[kSwitchClickLength - 1]), 1e-4 * peak);
}

// Loop and rotation weights against the speed curves, at two rates (the
// thresholds are speeds, so the weights do not depend on the rate).
TEST(MotorNoise, WeightsFollowTheSpeedCurves)
{
    const double span = kHighRevPerSec - kLowRevPerSec;
    struct Row
    {
        Kind kind;
        double revPerSec, loop, rotation;
    };
    const Row rows[] = {
        {Kind::HornLeft, 0.0, 0.0, 0.0},
        {Kind::HornLeft, 0.5 * kLowRevPerSec, 0.25, 0.0},
        {Kind::HornLeft, kLowRevPerSec, 1.0, 0.0},
        {Kind::HornLeft, kLowRevPerSec + 0.2 * span, 0.25, 0.0016},
        {Kind::HornRight, kLowRevPerSec + 0.5 * span, 0.0, 0.0625},
        {Kind::HornLeft, kHighRevPerSec, 0.0, 1.0},
        {Kind::HornLeft, 10.0, 0.0, 1.0},
        {Kind::Drum, 0.0, 0.0, 0.0},
        {Kind::Drum, 0.5 * kLowRevPerSec, 0.25, 0.0},
        {Kind::Drum, kLowRevPerSec + 0.5 * span, std::pow(0.5, 0.25), 0.25},
        {Kind::Drum, kLowRevPerSec + 0.9 * span, std::pow(0.1, 0.25), 0.81},
        {Kind::Drum, kHighRevPerSec, 0.0, 1.0},
    };
    for (double rate : {44100.0, 11025.0})
        for (const Row& r : rows)
        {
            SCOPED_TRACE(testing::Message()
                         << kindName(r.kind) << " " << r.revPerSec << " rev/s at " << rate);
            MotorNoise p(r.kind);
            p.setSampleRate(rate);
            const MotorNoise::Weights w = p.weightsFor(r.revPerSec * (1.0 / rate));
            EXPECT_NEAR(w.loop, r.loop, 1e-9);
            EXPECT_NEAR(w.rotation, r.rotation, 1e-9);
        }
}

// Slow rotors sound through the motor loop, fast ones through the rotation
// table, a stopped rotor or a silent microphone not at all.
TEST(MotorNoise, SpeedChoosesTheMaterial)
{
    struct Row
    {
        Kind kind;
        double revPerSec, slowK, fastK, level;
        bool sounds;
    };
    const Row rows[] = {
        {Kind::HornLeft, 0.0, 1.0, 1.0, 1.0, false},  // stopped
        {Kind::Drum, 0.0, 1.0, 1.0, 1.0, false},      // stopped
        {Kind::HornLeft, 0.6, 1.0, 0.0, 1.0, true},   // slow: the loop
        {Kind::HornRight, 0.6, 0.0, 1.0, 1.0, false}, // slow: no rotation noise
        {Kind::HornLeft, 7.5, 1.0, 0.0, 1.0, false},  // fast: no loop
        {Kind::HornRight, 7.5, 0.0, 1.0, 1.0, true},  // fast: rotation
        {Kind::Drum, 0.6, 1.0, 0.0, 1.0, true},       {Kind::Drum, 0.6, 0.0, 1.0, 1.0, false},
        {Kind::Drum, 8.0, 1.0, 0.0, 1.0, false},      {Kind::Drum, 8.0, 0.0, 1.0, 1.0, true},
        {Kind::HornLeft, 7.5, 1.0, 1.0, 0.0, false}, // "Mech" at 0
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << kindName(r.kind) << " " << r.revPerSec << " rev/s");
        MotorNoise p = makePlayer(r.kind, 44100.0, r.slowK, r.fastK);
        const std::vector<double> out = run(p, r.revPerSec, 44100, r.level);
        const double level = rms(out, 4410);
        if (r.sounds)
            EXPECT_GT(level, 1e-3);
        else
            EXPECT_EQ(level, 0.0);
    }
}

// The rotation table is read by the rotor angle: after n samples at a
// constant increment b the phase is n·b / revolutions (mod 1).
TEST(MotorNoise, RotationPhaseFollowsTheRotor)
{
    for (Kind kind : {Kind::HornLeft, Kind::Drum})
    {
        SCOPED_TRACE(kindName(kind));
        const int revolutions =
            kind == Kind::Drum ? kDrumRotationRevolutions : kHornRotationRevolutions;
        MotorNoise p = makePlayer(kind, 48000.0);
        const int n = 100000;
        const double revPerSec = 6.7;
        drive(p, revPerSec, n);
        const double turns = n * (revPerSec / 48000.0) / revolutions;
        EXPECT_NEAR(p.rotationPhase(), turns - std::floor(turns), 1e-9);
    }
}

// The two horn players read the same rotation table 8 revolutions apart and
// different motor loops: their outputs differ.
TEST(MotorNoise, HornPlayersAreDecorrelated)
{
    for (double revPerSec : {0.6, 7.5})
    {
        SCOPED_TRACE(revPerSec);
        MotorNoise left = makePlayer(Kind::HornLeft, 44100.0);
        MotorNoise right = makePlayer(Kind::HornRight, 44100.0);
        const std::vector<double> a = run(left, revPerSec, 44100);
        const std::vector<double> b = run(right, revPerSec, 44100);
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (std::size_t i = 4410; i < a.size(); ++i)
        {
            ab += a[i] * b[i];
            aa += a[i] * a[i];
            bb += b[i] * b[i];
        }
        EXPECT_LT(std::fabs(ab) / std::sqrt(aa * bb), 0.5);
    }
}

TEST(MotorNoise, DistanceSetsGainAndBandPassQ)
{
    struct Row
    {
        Kind kind;
        double distance, gain, q;
    };
    const Row rows[] = {
        {Kind::HornLeft, 0.3, 1.0, 0.125},
        {Kind::HornRight, 1.2, std::pow(0.25, 0.25), 0.35},
        {Kind::Drum, 0.35, std::pow(0.3 / 0.35, 0.1), 0.047},
        {Kind::Drum, 1.65, std::pow(0.3 / 1.65, 0.1), 0.203},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << kindName(r.kind) << " at " << r.distance << " m");
        MotorNoise p(r.kind);
        p.setDistance(r.distance);
        EXPECT_NEAR(p.distanceGain(), r.gain, 1e-12);
        EXPECT_NEAR(p.outputFilter().q(), r.q, 1e-12);
        // A nonsense distance keeps the last one.
        for (double bad : {0.0, -1.0, kNaN, kInf})
            p.setDistance(bad);
        EXPECT_EQ(p.distance(), r.distance);
        EXPECT_NEAR(p.distanceGain(), r.gain, 1e-12);
    }
}

TEST(MotorNoise, VolumesScalePerPlayer)
{
    struct Row
    {
        Kind kind;
        double slow, fast, click, accel;
    };
    const Row rows[] = {
        {Kind::HornLeft, 5.01187233627, 6.3095734448, 0.99763115748, 1.99053585276},
        {Kind::HornRight, 5.01187233627, 6.3095734448, 0.99763115748, 1.99053585276},
        {Kind::Drum, 0.70794578438, 1.0, 0.06294627058, 0.12559432155},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(kindName(r.kind));
        MotorNoise p(r.kind);
        p.setSlowVolume(0.5);
        p.setFastVolume(0.5);
        p.setClickVolume(0.5);
        p.setAccelVolume(0.5);
        EXPECT_DOUBLE_EQ(p.slowVolume(), 0.5 * r.slow);
        EXPECT_DOUBLE_EQ(p.fastVolume(), 0.5 * r.fast);
        EXPECT_DOUBLE_EQ(p.clickVolume(), 0.5 * r.click);
        EXPECT_DOUBLE_EQ(p.accelVolume(), 0.5 * r.accel);
    }
}

// Between the speed thresholds the drum's loop low-pass and rotation shelf
// follow x = (speed - 0.78) / (7.5 - 0.78).
TEST(MotorNoise, DrumFiltersMoveWithSpeed)
{
    for (double x : {0.1, 0.5, 0.9})
    {
        SCOPED_TRACE(x);
        MotorNoise p = makePlayer(Kind::Drum, 44100.0);
        drive(p, kLowRevPerSec + x * (kHighRevPerSec - kLowRevPerSec), 64);
        EXPECT_NEAR(p.drumLoopFilter().frequency(), 18000.0 * (1.0 - std::pow(x, 0.06)), 1e-6);
        EXPECT_NEAR(p.drumRotationFilter().frequency(), 3500.0 + 9500.0 * x * x, 1e-6);
        EXPECT_NEAR(p.drumRotationFilter().gainDb(), 12.0 * x * x - 12.0, 1e-9);
    }
}

// The click plays the table once at the recorded rate, whatever the player
// rate: it lasts until its position passes the table's end (where the
// trailing zero is read) and never reads beyond it.
TEST(MotorNoise, ClickPlaysOnceAndStaysInsideItsTable)
{
    for (double rate : {1000.0, 8000.0, 44100.0, 96000.0, 1000000.0})
        for (Kind kind : {Kind::HornLeft, Kind::Drum})
        {
            SCOPED_TRACE(testing::Message() << kindName(kind) << " at " << rate);
            MotorNoise p = makePlayer(kind, rate);
            p.triggerClick();
            const double step = kNoiseTableRateHz / rate;
            // Positions j·step play while on; the first past the end is the last.
            const long expected = static_cast<long>(std::floor(kSwitchClickLength / step)) + 2;
            long played = 0;
            double energy = 0.0;
            while (p.clickActive() && played < 10000000)
            {
                p.update(1.0, 0.0, 0.0, 0.0);
                const double y = p.process();
                energy += y * y;
                ++played;
            }
            EXPECT_EQ(played, expected);
            EXPECT_GT(energy, 0.0);
        }
}

TEST(MotorNoise, RateChangeRestartsPositionsAndCancelsClick)
{
    MotorNoise p = makePlayer(Kind::HornLeft, 44100.0);
    drive(p, 6.0, 1000);
    p.triggerClick();
    drive(p, 6.0, 10);
    ASSERT_TRUE(p.clickActive());
    ASSERT_GT(p.rotationPhase(), 0.0);

    // The true rate, also below the old 11025 Hz floor.
    p.setSampleRate(8000.0);
    EXPECT_EQ(p.sampleRate(), 8000.0);
    EXPECT_FALSE(p.clickActive());
    EXPECT_EQ(p.rotationPhase(), 0.0);
    EXPECT_NEAR(p.weightsFor(kLowRevPerSec / 8000.0).loop, 1.0, 1e-12);

    // A rate no host can mean falls back to 44100 Hz.
    for (double bad : {0.0, -48000.0, kNaN, kInf, 500.0, 2e6})
    {
        SCOPED_TRACE(bad);
        p.setSampleRate(bad);
        EXPECT_EQ(p.sampleRate(), 44100.0);
    }
}

// After the rotor stops, the band-pass tail dies away to nothing.
TEST(MotorNoise, SilenceDecaysBelowTheDenormalRange)
{
    for (Kind kind : {Kind::HornLeft, Kind::Drum})
    {
        SCOPED_TRACE(kindName(kind));
        MotorNoise p = makePlayer(kind, 44100.0);
        drive(p, 6.0, 44100);
        p.triggerClick();
        const std::vector<double> tail = run(p, 0.0, 4 * 44100);
        for (std::size_t i = tail.size() - 4410; i < tail.size(); ++i)
        {
            ASSERT_TRUE(isCleanSample(tail[i])) << i;
            ASSERT_LT(std::fabs(tail[i]), 1e-20) << i;
        }
    }
}

TEST(MotorNoise, ProcessAllocatesNothing)
{
    MotorNoise p = makePlayer(Kind::Drum, 44100.0);
    MotorNoise h = makePlayer(Kind::HornRight, 44100.0);
    AllocationCounter counter;
    for (double revPerSec : {0.0, 0.9, 4.0, 7.0})
    {
        p.triggerClick();
        h.triggerClick();
        drive(p, revPerSec, 4410);
        drive(h, revPerSec, 4410);
    }
    p.setSampleRate(96000.0);
    p.setDistance(1.0);
    p.reset();
    drive(p, 4.0, 4410);
    EXPECT_EQ(counter.count(), 0);
}
