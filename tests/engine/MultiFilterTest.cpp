/*
 * Checks the four-stage MultiFilter cascade against the BiquadFilter objects it is loaded from.
 * Its linear path must match those filters run in series, and it keeps its own coefficients until
 * load or loadStage is called again. Its saturating path must follow the stated per-stage formula,
 * and its silence after loud input must decay without unclean samples. The per-sample and redesign
 * calls of several engine blocks must not allocate. bodyBank supplies four enabled filters of
 * mixed types, and noiseSample supplies repeatable noise.
 */
#include "engine/MultiFilter.h"

#include "engine/Amplifier.h"
#include "engine/Equaliser.h"
#include "engine/RotorMotor.h"

#include "tests/support/AllocationCounter.h"

#include "SineResponse.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
std::array<BiquadFilter, 4> bodyBank(double rate)
{
    std::array<BiquadFilter, 4> bank = {
        BiquadFilter(rate, FilterType::Peak, 350, 4, 6),
        BiquadFilter(rate, FilterType::LowShelf, 120, 0.7, -4),
        BiquadFilter(rate, FilterType::HighPass2, 60, 0.9, 0),
        BiquadFilter(rate, FilterType::LowPass2, 7000, 1.1, 0),
    };
    // Each filter is enabled so that none of the four stages is a pass-through.
    for (BiquadFilter& f : bank)
        f.setEnabled(true);
    return bank;
}

double noiseSample(unsigned& state)
{
    // Unsigned arithmetic wraps modulo 2^32, so the same starting state always gives the same
    // sequence.
    state = state * 1664525u + 1013904223u;
    // Maps the 32-bit state onto [-1, 1): state 0 gives -1.0, and 2^31 gives 0.0.
    return static_cast<double>(state) / 2147483648.0 - 1.0;
}
} // namespace

TEST(MultiFilter, CascadeEqualsItsFourSourceFiltersInSeries)
{
    auto bank = bodyBank(44100);
    MultiFilter cascade;
    cascade.load(bank[0], bank[1], bank[2], bank[3]);
    // The reference copy starts from the same coefficients and state as the loaded stages but runs
    // its own histories.
    auto reference = bank;
    unsigned state = 1;
    for (int i = 0; i < 20000; ++i)
    {
        const double x = noiseSample(state);
        double y = x;
        for (BiquadFilter& f : reference)
            y = f.processPlain(y);
        // The cascade's linear path must equal the four plain filters in series to within 1e-12 on
        // every one of the 20000 samples.
        ASSERT_NEAR(cascade.processLinear(x), y, 1e-12);
    }
}

TEST(MultiFilter, KeepsItsCopyUntilLoadedAgain)
{
    MultiFilter unloaded;
    EXPECT_EQ(unloaded.process(1.0), 0.0); // zero coefficients: silent

    auto bank = bodyBank(44100);
    MultiFilter cascade;
    cascade.load(bank[0], bank[1], bank[2], bank[3]);
    const auto before =
        sineResponse([&](double x) { return cascade.processLinear(x); }, 44100, 350, 0.2, 1.0);
    // Only the source filter changes, so the cascade's response at 350 Hz must stay where it was.
    bank[0].setGain(-6);
    cascade.clear();
    const auto stale =
        sineResponse([&](double x) { return cascade.processLinear(x); }, 44100, 350, 0.2, 1.0);
    EXPECT_NEAR(std::abs(stale), std::abs(before), 1e-9);
    // Reloading stage 0 alone picks up the new gain, and clear drops history measured under the
    // old coefficients.
    cascade.loadStage(0, bank[0]);
    cascade.clear();
    const auto after =
        sineResponse([&](double x) { return cascade.processLinear(x); }, 44100, 350, 0.2, 1.0);
    // The 350 Hz peak went from +6 to -6 dB.
    EXPECT_NEAR(toDb(std::abs(after)) - toDb(std::abs(before)), -12.0, 0.05);
}

TEST(MultiFilter, StageSaturationFollowsItsFormula)
{
    // Identity stages (disabled filters) isolate the saturation
    // y = x / (|x + bias|·k + 1) of the one stage that has it on.
    BiquadFilter saturating(44100, FilterType::Peak, 2000, 1, 0);
    saturating.setSaturation(10);
    saturating.setSaturationBias(0.1);
    const BiquadFilter wire;
    const double k = saturating.saturationK();
    // A k above 0.01 keeps the formula check from passing trivially as identity.
    ASSERT_GT(k, 0.01);
    MultiFilter cascade;
    cascade.load(wire, saturating, wire, wire);
    for (double x : {0.0, 0.3, -0.3, 2.0, -2.0, 50.0})
    {
        SCOPED_TRACE(x);
        cascade.clear();
        // The tolerance scales with the input: for x = 50 it is 5.1e-14, and for x = 0 it is
        // 1e-15.
        EXPECT_NEAR(cascade.process(x), x / (std::fabs(x + 0.1) * k + 1),
                    1e-15 * (1 + std::fabs(x)));
        cascade.clear();
        // The linear path skips saturation, so the identity stages return x unchanged.
        EXPECT_NEAR(cascade.processLinear(x), x, 1e-15 * (1 + std::fabs(x)));
    }
}

TEST(MultiFilter, SilenceAfterLoudInputDecaysWithoutDenormals)
{
    for (double rate : {22050.0, 44100.0, 96000.0, 192000.0})
    {
        SCOPED_TRACE(rate);
        auto bank = bodyBank(rate);
        for (BiquadFilter& f : bank)
            f.setSaturation(1);
        MultiFilter saturating, linear;
        saturating.load(bank[0], bank[1], bank[2], bank[3]);
        linear.load(bank[0], bank[1], bank[2], bank[3]);
        unsigned state = 7;
        for (int i = 0; i < 10000; ++i)
        {
            const double x = 10 * noiseSample(state);
            saturating.process(x);
            linear.processLinear(x);
        }
        // Two seconds of silence per rate, for example 88200 samples at 44.1 kHz; the tail maximum
        // covers the last 999 of them for both cascades.
        const long n = static_cast<long>(2 * rate);
        double tail = 0;
        for (long i = 0; i < n; ++i)
        {
            for (double y : {saturating.process(0), linear.processLinear(0)})
            {
                ASSERT_TRUE(isCleanSample(y)) << y;
                if (i > n - 1000) tail = std::max(tail, std::fabs(y));
            }
        }
        EXPECT_LT(tail, 1e-20);
    }
}

// Everything the engine calls on the audio thread: redesigns included.
TEST(DspBlocks, AudioThreadCallsNeverAllocate)
{
    auto bank = bodyBank(44100);
    MultiFilter cascade;
    BiquadFilter gliding(44100, FilterType::Peak, 1000, 1, 3);
    gliding.setEnabled(true);
    gliding.setSnap(false);
    RotorMotor motor(RotorSense::Horn);
    Amplifier amp;
    amp.setType(AmpType::Tube);
    Equaliser eq;
    eq.setGliding(true);

    AllocationCounter counter;
    double sum = 0;
    for (int i = 0; i < 20000; ++i)
    {
        // Every 16th sample the gliding filter, equaliser and motor get new settings; at i = 32
        // the filter gets 1032 Hz, Q 3 and 5 dB.
        if ((i & 15) == 0)
        {
            gliding.setParameters(1000 + i % 700, 1 + (i % 3), (i % 11) - 5.0);
            gliding.setSaturation(i % 2);
            eq.setPresence(i % 7, Equaliser::bandQ(i % 7));
            motor.setLever((i % 5) / 4.0);
        }
        // At i = 0, 5000, 10000 and 15000 the rates change and the cascade is reloaded, so
        // redesigns fall inside the counted section.
        if (i % 5000 == 0)
        {
            for (BiquadFilter& f : bank)
                f.setSampleRate(22050 + i);
            cascade.load(bank[0], bank[1], bank[2], bank[3]);
            motor.setRotorRate(22050 + i, 2);
            amp.setHostRate(44100 + i);
            eq.setSampleRate(44100 + i);
        }
        const double x = std::sin(i * 0.01);
        amp.advance();
        const double a = eq.process(amp.amplify(amp.monoInput(x, -x * 0.5)));
        sum += gliding.process(a) + gliding.processSaturating(a) + gliding.processPlain(a) +
               cascade.process(a) + cascade.processLinear(a) + motor.step();
    }
    EXPECT_EQ(counter.count(), 0);
    // The sum gathers every output; it must stay finite across all the redesigns.
    EXPECT_TRUE(std::isfinite(sum));
}
