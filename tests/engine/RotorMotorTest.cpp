/*
 * Tests of RotorMotor, each built through makeMotor with a rate, two speeds and two inertia times,
 * then driven by step() one sample at a time. The lever selects a target speed, and the speed
 * follows it exponentially, closing eight ninths of any gap within the acceleration or
 * deceleration time. Calling setRotorRate after setLever restarts the angle at 0 and puts the
 * speed straight onto its target. Several tests rely on that order to start from a known speed.
 */
#include "engine/RotorMotor.h"

#include "engine/CubicReaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Sets the rate before any lever, so the motor comes back in mode kNotSet with speed 0 until a
// test calls setLever.
RotorMotor makeMotor(RotorSense sense, double rate, double slow, double fast, double accelSec,
                     double decelSec)
{
    RotorMotor motor(sense);
    motor.setSlowSpeed(slow);
    motor.setFastSpeed(fast);
    motor.setRotorRate(rate, 1);
    motor.setAccelTime(accelSec);
    motor.setDecelTime(decelSec);
    return motor;
}

// Advances the motor by whole samples and discards the phase that each step returns.
void run(RotorMotor& motor, long samples)
{
    for (long i = 0; i < samples; ++i)
        motor.step();
}
} // namespace

TEST(RotorMotor, InertiaCoversEightNinthsOfAStepInItsTime)
{
    struct Row
    {
        double rate, accelSec, decelSec;
        double fromLever, toLever; // 1 slow, 0 fast
    };
    // Each row pairs a rate with times that differ, so using the wrong one of the two times would
    // miss the expected speed.
    const Row rows[] = {
        {44100, 1.0, 3.0, 1, 0}, // speeding up uses the acceleration time
        {44100, 1.0, 3.0, 0, 1}, // slowing down the deceleration time
        {8000, 0.5, 2.0, 1, 0},  // the true rate, also below 11025 Hz
        {192000, 2.0, 0.25, 0, 1},
    };
    constexpr double kSlow = 0.8, kFast = 6.7;
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << r.rate << " Hz, lever " << r.fromLever << " -> " << r.toLever);
        RotorMotor motor =
            makeMotor(RotorSense::Drum, r.rate, kSlow, kFast, r.accelSec, r.decelSec);
        motor.setLever(r.fromLever);
        motor.setRotorRate(r.rate, 1); // start exactly at the first target
        const double from = motor.speed();
        motor.setLever(r.toLever);
        const double to = motor.targetSpeed();
        // In the first row the lever goes from 1 to 0, so the speed rises from 0.8 to 6.7 and the
        // 1.0 s acceleration time applies.
        const double time = to > from ? r.accelSec : r.decelSec;
        // Row 3 runs 0.5 · 8000 = 4000 samples, and row 4 runs 0.25 · 192000 = 48000.
        run(motor, std::lround(time * r.rate));
        // After that time a ninth of the gap remains: 6.7 + (0.8 − 6.7)/9 ≈ 6.044 in the first
        // row.
        EXPECT_NEAR(motor.speed(), to + (from - to) / 9.0, 1e-8);
    }
}

TEST(RotorMotor, SpeedFromRestAfterOneSecondOfAcceleration)
{
    RotorMotor motor = makeMotor(RotorSense::Horn, 44100, 0.8, 6.7, 1.0, 1.0);
    motor.setLever(0);
    EXPECT_EQ(motor.speed(), 0.0);
    run(motor, 44100);
    EXPECT_NEAR(motor.speed(), 6.7 * (1 - 1.0 / 9), 1e-8); // about 5.96 rev/s
}

TEST(RotorMotor, LeverSelectsSlowFastOrABlend)
{
    struct Row
    {
        double lever;
        RotorMotor::Mode mode;
        double target;
    };
    // The blend target is slow + (fast − slow)·(1 − lever). For lever 0.25 that gives 0.8 +
    // 5.9·0.75 = 5.225, and for lever −1 it gives 12.6.
    const Row rows[] = {{1.0, RotorMotor::kSlow, 0.8},
                        {0.0, RotorMotor::kFast, 6.7},
                        {0.5, RotorMotor::kBlend, 3.75},
                        {0.25, RotorMotor::kBlend, 0.8 + 5.9 * 0.75},
                        {-1.0, RotorMotor::kBlend, 0.8 + 5.9 * 2}}; // beyond fast
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.lever);
        RotorMotor motor = makeMotor(RotorSense::Drum, 44100, 0.8, 6.7, 1, 1);
        EXPECT_EQ(motor.mode(), RotorMotor::kNotSet);
        motor.setLever(r.lever);
        EXPECT_EQ(motor.mode(), r.mode);
        EXPECT_NEAR(motor.targetSpeed(), r.target, 1e-12);
        // The increment is turns per sample: 6.7 rev/s at 44100 Hz is about 1.52e-4.
        EXPECT_NEAR(motor.targetIncrement(), r.target / 44100, 1e-15);
        EXPECT_EQ(motor.increment(), 0.0); // the change comes through inertia
    }
}

TEST(RotorMotor, SpeedSettersRetargetOnlyTheModeInUse)
{
    RotorMotor motor = makeMotor(RotorSense::Drum, 44100, 0.8, 6.7, 1, 1);
    motor.setLever(0.5);
    motor.setFastSpeed(7.0);
    // The blend follows the new fast speed: 0.8 + (7 − 0.8)·0.5 = 3.9, and after the slow change 1
    // + 6·0.5 = 4.0.
    EXPECT_NEAR(motor.targetSpeed(), 3.9, 1e-12);
    motor.setSlowSpeed(1.0);
    EXPECT_NEAR(motor.targetSpeed(), 4.0, 1e-12);

    motor.setLever(1);
    motor.setFastSpeed(9.0);
    EXPECT_EQ(motor.targetSpeed(), 1.0);
    motor.setSlowSpeed(0.5);
    EXPECT_EQ(motor.targetSpeed(), 0.5);

    motor.setLever(0);
    motor.setSlowSpeed(0.7);
    // In fast mode a slow-speed change leaves the target alone, and the NaN and infinite values
    // below must leave it at 9.0 as well.
    EXPECT_EQ(motor.targetSpeed(), 9.0);
    motor.setSlowSpeed(std::numeric_limits<double>::quiet_NaN());
    motor.setFastSpeed(std::numeric_limits<double>::infinity());
    EXPECT_EQ(motor.targetSpeed(), 9.0);
}

TEST(RotorMotor, BrakeStopsWithTheDecelerationTimeAndHoldsTheLever)
{
    RotorMotor motor = makeMotor(RotorSense::Horn, 44100, 0.8, 6.7, 0.5, 2.0);
    motor.setLever(0);
    motor.setRotorRate(44100, 1); // at full speed
    motor.setBrake(1);
    EXPECT_EQ(motor.mode(), RotorMotor::kBraked);
    EXPECT_EQ(motor.targetSpeed(), 0.0);
    motor.setLever(1); // stored, but no effect while braked
    EXPECT_EQ(motor.mode(), RotorMotor::kBraked);
    EXPECT_EQ(motor.targetSpeed(), 0.0);
    run(motor, 2 * 44100);
    // The brake uses the 2.0 s deceleration time, not the 0.5 s acceleration time, so 2·44100
    // samples leave 6.7/9 ≈ 0.744 rev/s.
    EXPECT_NEAR(motor.speed(), 6.7 / 9, 1e-8);
    motor.setBrake(0); // releases onto the stored lever
    EXPECT_EQ(motor.mode(), RotorMotor::kSlow);
    EXPECT_EQ(motor.targetSpeed(), 0.8);
}

TEST(RotorMotor, RateChangeRestartsTheAngleAtFullTargetSpeed)
{
    struct Row
    {
        double rate;
        int factor;
        double expectedRate;
        unsigned expectedMask;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Rates of 0, NaN and 2e6 fall back to 44100. The mask is 16/factor − 1 for factors 1, 2, 4
    // and 8, and factor 3 gets the factor-1 mask.
    const Row rows[] = {{8000, 1, 8000, 15},  {22050, 2, 22050, 7}, {24000, 4, 24000, 3},
                        {48000, 8, 48000, 1}, {4000, 2, 4000, 7},   {0, 1, 44100, 15},
                        {nan, 2, 44100, 7},   {2e6, 1, 44100, 15},  {44100, 3, 44100, 15}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.rate << " / " << r.factor);
        RotorMotor motor = makeMotor(RotorSense::Horn, 44100, 0.8, 6.7, 1, 1);
        motor.setLever(0);
        run(motor, 1000);
        // A nonzero angle first, so that the reset to 0 below can be seen.
        ASSERT_NE(motor.angle(), 0.0);
        motor.setRotorRate(r.rate, r.factor);
        EXPECT_EQ(motor.rate(), r.expectedRate);
        EXPECT_EQ(motor.filterUpdateMask(), r.expectedMask);
        EXPECT_EQ(motor.angle(), 0.0);
        // After only 1000 samples of acceleration from rest, the rate change still leaves the
        // speed at the full target.
        EXPECT_NEAR(motor.speed(), 6.7, 1e-12);
        // With a 1 s acceleration time the coefficient is exp(−ln 9/rate), so rate samples shrink
        // a gap to 1/9. The coefficient uses the rate, not rate/factor.
        EXPECT_NEAR(motor.accelCoeff(), std::exp(-std::log(9.0) / r.expectedRate), 1e-12);
    }
}

TEST(RotorMotor, HornAndDrumTurnInOppositeSenses)
{
    // 250 rev/s at 1 kHz: exactly a quarter turn per sample.
    RotorMotor horn = makeMotor(RotorSense::Horn, 1000, 250, 250, 1, 1);
    RotorMotor drum = makeMotor(RotorSense::Drum, 1000, 250, 250, 1, 1);
    for (RotorMotor* m : {&horn, &drum})
    {
        m->setLever(1);
        // Resetting the rate after the lever puts both motors at 250 rev/s from the first sample.
        m->setRotorRate(1000, 1);
    }
    // The phase of a step is the angle before it; the inertia step and its
    // guard leave the increment a few ulps off a quarter.
    const double expected[][2] = {{0.0, 0.0}, {0.75, 0.25}, {0.5, 0.5}, {0.25, 0.75}};
    for (const auto& e : expected)
    {
        EXPECT_NEAR(horn.step(), e[0], 1e-12);
        EXPECT_NEAR(drum.step(), e[1], 1e-12);
    }
}

TEST(RotorMotor, AngleAndPhaseStayInTheUnitIntervalBothWays)
{
    struct Row
    {
        RotorSense sense;
        double lever, phaseOffset;
    };
    // A lever beyond slow blends to a negative speed: the drum then turns
    // backwards and must wrap upwards, as the horn always does.
    const Row rows[] = {{RotorSense::Horn, 0, 0.5},
                        {RotorSense::Drum, 0, 0.5},
                        {RotorSense::Drum, 3, 0.0},
                        {RotorSense::Horn, 3, 0.5},
                        {RotorSense::Drum, 0, -0.25}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << static_cast<int>(r.sense) << " lever " << r.lever);
        // With slow 7 and fast 40, lever 3 blends to 7 + 33·(1 − 3) = −59 rev/s, so the angle
        // moves −0.059 per sample at 1000 Hz.
        RotorMotor motor = makeMotor(r.sense, 1000, 7, 40, 0.1, 0.1);
        motor.setLever(r.lever);
        motor.setPhaseOffset(r.phaseOffset);
        motor.setRotorRate(1000, 1);
        double previous = motor.angle();
        for (int i = 0; i < 5000; ++i)
        {
            const double phase = motor.step();
            ASSERT_GE(phase, 0.0);
            ASSERT_LT(phase, 1.0);
            ASSERT_GE(motor.angle(), 0.0);
            ASSERT_LT(motor.angle(), 1.0);
            // The phase is the previous angle shifted by the offset.
            ASSERT_NEAR(frac(phase - previous - r.phaseOffset + 0.5), 0.5, 1e-12);
            previous = motor.angle();
        }
    }
}

TEST(RotorMotor, NonPositiveTimesMeanNoInertia)
{
    // The times 0 and −2 both give coefficient 0, so each step lands exactly on the target.
    RotorMotor motor = makeMotor(RotorSense::Drum, 44100, 1, 5, 0, -2);
    EXPECT_EQ(motor.accelCoeff(), 0.0);
    EXPECT_EQ(motor.decelCoeff(), 0.0);
    motor.setLever(0);
    motor.step();
    // One step after the lever change is enough to reach the target.
    EXPECT_NEAR(motor.speed(), 5.0, 1e-9);
    motor.setLever(1);
    motor.step();
    EXPECT_NEAR(motor.speed(), 1.0, 1e-9);
}
