/*
 * Checks the equaliser's four bands by measuring its response to a sine, with every band not under
 * test left at 0 dB. It also checks the defaults each band starts from, which Q bandQ picks for a
 * cut or a boost, and how long a glide takes after a gain change. A glide is counted down one
 * sample per process call, and jumpToTarget ends it at once.
 */
#include "engine/Equaliser.h"

#include "SineResponse.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Equaliser, EachBandReachesItsGainAtItsCentre)
{
    constexpr double kRate = 48000;
    struct Row
    {
        const char* band;
        // A lambda with no captures converts to this plain function pointer, so the rows can be a
        // constant array.
        void (*set)(Equaliser&, double);
        double settingDb, centreHz, expectedDb;
    };
    const Row rows[] = {
        {"Presence", [](Equaliser& e, double g) { e.setPresence(g, Equaliser::bandQ(g)); }, 6, 2000,
         6},
        {"Presence cut", [](Equaliser& e, double g) { e.setPresence(g, Equaliser::bandQ(g)); }, -9,
         2000, -9},
        {"LoMid", [](Equaliser& e, double g) { e.setLoMid(g, Equaliser::bandQ(g)); }, -12, 500,
         -12},
        // The outer bands act with three quarters of their setting.
        {"TopShlf", [](Equaliser& e, double g) { e.setTopShelf(g); }, 8, 4500, 6},
        {"Bottom", [](Equaliser& e, double g) { e.setBottom(g); }, -12, 80, -9},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.band);
        Equaliser eq;
        eq.setSampleRate(kRate);
        r.set(eq, r.settingDb);
        // The magnitude of this complex response, in dB, must match the expected gain within 2e-3
        // dB.
        const auto h = sineResponse([&](double x) { return eq.process(x); }, kRate, r.centreHz);
        // The other bands sit at 0 dB and are transparent.
        EXPECT_NEAR(toDb(std::abs(h)), r.expectedDb, 2e-3);
    }
}

TEST(Equaliser, FlatBandsAreTransparentFromTheStart)
{
    Equaliser eq;
    // The bands are listed in the same order as the q and f arrays below. All four start as Peak
    // filters, including the top shelf and the bottom band.
    const BiquadFilter* bands[] = {&eq.presence(), &eq.loMid(), &eq.topShelf(), &eq.bottom()};
    const double q[] = {0.5, 0.5, 0.35, 1.0};
    const double f[] = {2000, 500, 4500, 80};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(bands[i]->type(), FilterType::Peak);
        EXPECT_TRUE(bands[i]->enabled());
        EXPECT_EQ(bands[i]->q(), q[i]);
        EXPECT_EQ(bands[i]->frequency(), f[i]);
        EXPECT_EQ(bands[i]->gainDb(), 0.0);
    }
    // A peak filter at 0 dB has a response of exactly one, so there is no warm-up: the output
    // matches the input from the very first sample.
    for (int i = 0; i < 1000; ++i)
    {
        const double x = std::sin(i * 0.3);
        ASSERT_NEAR(eq.process(x), x, 1e-12);
    }
}

TEST(Equaliser, MidBandsNarrowForACutAndWidenForABoost)
{
    struct Row
    {
        double gainDb, q;
    };
    // In these rows 0 dB takes the cut's Q of 1.0, and any boost takes 0.7.
    const Row rows[] = {{-3, 1.0}, {0, 1.0}, {3, 0.7}, {12, 0.7}};
    for (const Row& r : rows)
    {
        EXPECT_EQ(Equaliser::bandQ(r.gainDb), r.q) << r.gainDb;
        Equaliser eq;
        eq.setPresence(r.gainDb, Equaliser::bandQ(r.gainDb));
        EXPECT_EQ(eq.presence().gainDb(), r.gainDb);
        EXPECT_EQ(eq.presence().q(), r.q);
    }
}

TEST(Equaliser, GlidingBandsMoveOverThreeMilliseconds)
{
    for (double rate : {44100.0, 96000.0})
    {
        Equaliser eq;
        eq.setSampleRate(rate);
        eq.setGliding(true);
        eq.setPresence(3, Equaliser::bandQ(3));
        eq.setBottom(6);
        // 0.003 s truncates to 132 samples at 44100 Hz and to 288 samples at 96000 Hz.
        const int length = static_cast<int>(0.003 * rate);
        EXPECT_EQ(eq.presence().glideSamplesLeft(), length);
        EXPECT_EQ(eq.bottom().glideSamplesLeft(), length);
        for (int i = 0; i < length; ++i)
            eq.process(0.0);
        EXPECT_EQ(eq.presence().glideSamplesLeft(), 0);
        // When the glide runs out, the active coefficients equal the designed ones exactly.
        EXPECT_EQ(eq.presence().active().a1, eq.presence().designed().a1);
        eq.setLoMid(-6, 1.0);
        // Ends the glide that setLoMid just started.
        eq.jumpToTarget();
        EXPECT_EQ(eq.loMid().glideSamplesLeft(), 0);
    }
}
