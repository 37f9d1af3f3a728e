/*
 * Tests the Amplifier stage: exact tube-curve values, Thru pass-through with a flat Equaliser, the
 * solid-state clipper, DC removal in the tube stage, transparency on silence, level glides,
 * rejection of bad settings and denormal-free decay. Every test builds its amplifier through
 * makeAmp, so gliding levels start at their targets. A test that changes a level afterwards either
 * calls snapToTargets again or steps the glide with advance. In the signal tests, advance comes
 * before amplify on each sample, monoInput feeds amplify, and an Equaliser may follow.
 */
#include "engine/Amplifier.h"
#include "engine/Equaliser.h"

#include "SineResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
// Without snapToTargets, the drive would still be gliding toward its target, and amplify would not
// match the fixed-drive formulas the tests compute.
Amplifier makeAmp(AmpType type, double drive, double rate = 44100)
{
    Amplifier amp;
    amp.setHostRate(rate);
    amp.setType(type);
    amp.setDrive(drive);
    amp.snapToTargets();
    return amp;
}
} // namespace

TEST(Amplifier, TubeCurveHasItsStatedValues)
{
    struct Row
    {
        double x, expected;
    };
    // u = 0.55x/(0.5x + 1) above 0, 1.1x/(2 - 0.25x) below; (1.5u - 0.5u³ - 0.3)·1.4.
    const double uPos = 0.55 / 1.5, uNeg = -1.1 / 2.25;
    // At x = 0, u is 0, so the curve gives (−0.3)·1.4 = −0.42. At x = 1, u = 0.55/1.5 ≈ 0.3667.
    const Row rows[] = {
        {0.0, -0.42},
        {1.0, (1.5 * uPos - 0.5 * uPos * uPos * uPos - 0.3) * 1.4},  // about 0.3155
        {-1.0, (1.5 * uNeg - 0.5 * uNeg * uNeg * uNeg - 0.3) * 1.4}, // about -1.3649
    };
    for (const Row& r : rows)
        EXPECT_NEAR(Amplifier::tubeCurve(r.x), r.expected, 1e-15) << r.x;
    // These looser checks against the rounded decimals also pin the curve's constants, not just
    // the formula written twice.
    EXPECT_NEAR(Amplifier::tubeCurve(1.0), 0.3155, 1e-4);
    EXPECT_NEAR(Amplifier::tubeCurve(-1.0), -1.3649, 1e-4);
}

TEST(Amplifier, ThruWithFlatEqualiserPassesTheScaledMonoSum)
{
    Amplifier amp = makeAmp(AmpType::Thru, 3.0);
    amp.setInputGain(0.7);
    // The input gain glides, so a second snap makes 0.7 apply from the first sample.
    amp.snapToTargets();
    Equaliser eq;
    eq.setGliding(true);
    for (int i = 0; i < 1000; ++i)
    {
        const double l = std::sin(i * 0.01), r = std::cos(i * 0.037);
        amp.advance();
        const double a = eq.process(amp.amplify(amp.monoInput(l, r)));
        // Thru ignores the drive of 3.0, so each output is the mean of l and r times the input
        // gain.
        ASSERT_NEAR(a, (l + r) * 0.5 * 0.7, 1e-12);
    }
}

TEST(Amplifier, SolidStageFollowsItsCurveAndClipsAtHalfOverDrive)
{
    struct Row
    {
        double drive, m;
    };
    const Row rows[] = {{1.0, 0.1},  {1.0, -0.5},  {0.1, 0.7},   {3.0, 0.2},
                        {10.0, 1.0}, {10.0, -1.0}, {10.0, 0.05}, {0.5, 3.0}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "drive " << r.drive << " m " << r.m);
        Amplifier amp = makeAmp(AmpType::Solid, r.drive);
        // The stage scales m by drive and 1.34349, clamps to ±1, applies 1.5t − 0.5t³, halves the
        // result and divides by drive. Example: drive 1, m 0.1 gives t ≈ 0.13435 and output ≈
        // 0.10016.
        const double t = std::clamp(r.drive * r.m * 1.34349, -1.0, 1.0);
        const double expected = (1.5 * t - 0.5 * t * t * t) * 0.5 / r.drive;
        EXPECT_NEAR(amp.amplify(r.m), expected, 1e-15);
        // At |t| = 1 the cubic reaches ±1. For example, drive 0.5 and m 3 give 2.015, which clamps
        // to 1, so the output is 0.5/0.5 = 1.
        if (std::fabs(r.drive * r.m * 1.34349) >= 1) // clipped: ±0.5/g
        {
            EXPECT_NEAR(std::fabs(amp.amplify(r.m)), 0.5 / r.drive, 1e-15);
        }
    }
}

TEST(Amplifier, TubeStageRemovesItsOffset)
{
    // The tracker is a one-pole low-pass of the stage output subtracted from
    // it: in steady state the output has no DC, whatever the curve's offset.
    // The phase offset keeps every sample above the silence gate.
    for (double drive : {0.1, 1.0, 10.0})
    {
        SCOPED_TRACE(drive);
        Amplifier amp = makeAmp(AmpType::Tube, drive, 48000);
        double sum = 0;
        // The average is taken only over the fourth second, after three seconds of settling. 48000
        // samples are exactly 100 cycles of 100 Hz, so the sine itself sums to almost nothing.
        const long n = 48000;
        for (long i = 0; i < 4 * n; ++i)
        {
            const double y =
                amp.amplify(0.5 * std::sin(2 * std::numbers::pi * 100 * i / 48000.0 + 0.1));
            if (i >= 3 * n) sum += y;
        }
        EXPECT_NEAR(sum / n, 0.0, 1e-9);
    }
}

TEST(Amplifier, SilenceLeavesTheDriveStagesTransparent)
{
    for (AmpType type : {AmpType::Tube, AmpType::Solid})
        for (double m : {0.0, 5e-9, -9.9e-9})
        {
            SCOPED_TRACE(testing::Message() << static_cast<int>(type) << " " << m);
            // Every input here is below 1e-8 in magnitude, and the output must be exactly the
            // post-drive gain times the input.
            Amplifier amp = makeAmp(type, 4.0);
            amp.setPostDriveGain(2.0);
            amp.snapToTargets();
            for (int i = 0; i < 100; ++i)
                ASSERT_EQ(amp.amplify(m), 2.0 * m);
        }
}

TEST(Amplifier, LevelsGlideWithTheirTimeConstants)
{
    constexpr double kRate = 44100;
    struct Row
    {
        void (*set)(Amplifier&, double);
        double (*get)(const Amplifier&);
        double tauSec;
    };
    const Row rows[] = {
        {[](Amplifier& a, double v) { a.setInputGain(v); },
         [](const Amplifier& a) { return a.inputGain(); }, 0.03},
        {[](Amplifier& a, double v) { a.setPostDriveGain(v); },
         [](const Amplifier& a) { return a.postDriveGain(); }, 0.03},
        {[](Amplifier& a, double v) { a.setDrive(v); },
         [](const Amplifier& a) { return a.drive(); }, 0.1},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.tauSec);
        Amplifier amp = makeAmp(AmpType::Thru, 1.0, kRate);
        r.set(amp, 3.0);
        // At 44.1 kHz, one time constant of 0.03 s is 1323 samples. From 1 toward 3, the remaining
        // 2/e ≈ 0.7358 leaves the level at ≈ 2.2642.
        const long n = std::lround(r.tauSec * kRate);
        for (long i = 0; i < n; ++i)
            amp.advance();
        // After one time constant 1/e of the step remains.
        EXPECT_NEAR(r.get(amp), 3.0 - 2.0 / std::exp(1.0), 1e-9);
        amp.snapToTargets();
        EXPECT_EQ(r.get(amp), 3.0);
    }
}

TEST(Amplifier, RejectsValuesThatWouldPoisonTheSignal)
{
    Amplifier amp = makeAmp(AmpType::Solid, 2.0);
    // Zero, negative and NaN drives and a NaN input gain are all ignored. The drive stays 2.0 and
    // the input gain keeps 1.0.
    amp.setDrive(0.0);
    amp.setDrive(-1.0);
    amp.setDrive(std::nan(""));
    amp.setInputGain(std::nan(""));
    amp.snapToTargets();
    EXPECT_EQ(amp.drive(), 2.0);
    EXPECT_EQ(amp.inputGain(), 1.0);
    // At 44.1 kHz this coefficient is about 0.001.
    EXPECT_NEAR(amp.dcCoeff(), 1 - std::pow(0.109, 2 / (0.1 * 44100)), 1e-18);
}

TEST(Amplifier, SilenceAfterLoudInputDecaysWithoutDenormals)
{
    for (double rate : {22050.0, 44100.0, 96000.0, 192000.0})
        for (AmpType type : {AmpType::Thru, AmpType::Tube, AmpType::Solid})
        {
            SCOPED_TRACE(testing::Message() << rate << " type " << static_cast<int>(type));
            // A drive of 5 and the ±12 dB EQ settings give the loudest, longest-ringing signal
            // before two seconds of silence.
            Amplifier amp = makeAmp(type, 5.0, rate);
            Equaliser eq;
            eq.setSampleRate(rate);
            eq.setGliding(true);
            eq.setPresence(12, Equaliser::bandQ(12));
            eq.setLoMid(-12, Equaliser::bandQ(-12));
            eq.setTopShelf(12);
            eq.setBottom(12);
            for (int i = 0; i < 20000; ++i)
            {
                amp.advance();
                eq.process(amp.amplify(amp.monoInput(std::sin(i * 0.05), std::sin(i * 0.011))));
            }
            const long n = static_cast<long>(2 * rate);
            double tail = 0;
            for (long i = 0; i < n; ++i)
            {
                amp.advance();
                const double y = eq.process(amp.amplify(amp.monoInput(0, 0)));
                ASSERT_TRUE(isCleanSample(y)) << y;
                ASSERT_TRUE(isCleanSample(amp.dcState()));
                if (i > n - 1000) tail = std::max(tail, std::fabs(y));
            }
            // Only the last 1000 samples of the tail are measured.
            EXPECT_LT(tail, 1e-20);
        }
}
