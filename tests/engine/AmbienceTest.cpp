#include "engine/Ambience.h"

#include "SineResponse.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
constexpr double kSecondsPerMetre = 1.0 / 340.29; // speed of sound

// Room and virtual size of the five "Size" positions.
struct SizeFactors
{
    double roomSize, virtualSize;
};
constexpr SizeFactors kSizes[5] = {{0.6, 0.7}, {0.7, 0.85}, {0.8, 1.0}, {0.9, 0.9}, {1.0, 0.8}};

// A room at size position n (1..5) and the given rate, wet 1, fully reset.
void configure(Ambience& room, int sizePosition, double rateHz, double mainCutoffHz = 20000.0)
{
    const SizeFactors& p = kSizes[sizePosition - 1];
    room.setSampleRate(rateHz);
    room.setRoomSize(p.roomSize);
    room.setVirtualSize(p.virtualSize);
    room.setLrDelay(0.15);
    room.setMainCutoff(mainCutoffHz);
    room.setCrossCutoff(0.5);
    room.setWet(1.0);
    room.resetRoom();
}

// Longest normalising path of the geometry, recomputed from the tables.
double maxPathOf(double roomSize, double virtualSize, double lrDelay)
{
    double m = 0.0;
    for (int k = 0; k < RoomTapTable::kTaps; ++k)
        m = std::max(m,
                     std::max(kRoomTaps.crossL[k], kRoomTaps.crossR[k]) * roomSize * virtualSize +
                         lrDelay);
    return m;
}

// |H| of a second-order section at hz, from its designed coefficients.
double magnitudeAt(const BiquadFilter& f, double hz)
{
    const BiquadCoefficients& c = f.designed();
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * hz / f.sampleRate());
    return std::abs((c.b0 + c.b1 * z + c.b2 * z * z) / (1.0 + c.a1 * z + c.a2 * z * z));
}
} // namespace

// Delays path·roomSize·rate/c and gains 10^(-path·roomSize/maxPath) for every
// processed tap, at several sizes and rates.
TEST(Ambience, TapsFollowTheGeometry)
{
    for (double rate : {11025.0, 44100.0, 96000.0})
        for (int n : {1, 3, 5})
        {
            SCOPED_TRACE(testing::Message() << "size " << n << " at " << rate);
            Ambience room;
            configure(room, n, rate);
            const double size = room.roomSize();
            const double maxPath = maxPathOf(size, room.virtualSize(), 0.15);
            EXPECT_NEAR(room.maxPath(), maxPath, 1e-12);
            for (int k = 0; k < RoomTapTable::kTaps; ++k)
            {
                SCOPED_TRACE(k);
                const double pl = kRoomTaps.pathL[k] * size;
                const double pr = kRoomTaps.pathR[k] * size;
                EXPECT_NEAR(room.tapDelaySamples(k), pl * rate * kSecondsPerMetre, 1e-9);
                EXPECT_NEAR(room.tapDelaySamples(12 + k), pr * rate * kSecondsPerMetre, 1e-9);
                EXPECT_NEAR(room.tapGain(k), std::pow(10.0, -pl / maxPath), 1e-12);
                EXPECT_NEAR(room.tapGain(12 + k), std::pow(10.0, -pr / maxPath), 1e-12);
            }
        }
    // The worked figure: size 3 puts the first left tap 3.1·0.8 m back,
    // about 321 samples at 44100 Hz.
    Ambience room;
    configure(room, 3, 44100.0);
    EXPECT_NEAR(room.tapDelaySamples(0), 321.39, 0.01);
}

// Doubling the virtual size moves no tap but raises every gain (a longer
// normalising path).
TEST(Ambience, VirtualSizeRaisesGainsWithoutMovingTaps)
{
    Ambience a, b;
    configure(a, 3, 44100.0);
    configure(b, 3, 44100.0);
    b.setVirtualSize(2.0 * a.virtualSize());
    b.setupRoom();
    for (int k = 0; k < Ambience::kProcessedTaps; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(b.tapDelaySamples(k), a.tapDelaySamples(k));
        EXPECT_GT(b.tapGain(k), a.tapGain(k));
    }
}

TEST(Ambience, TapLowPassesFollowTheMainCutoff)
{
    struct Row
    {
        double mainHz;
        int tap;
        double expectedHz;
    };
    const Row rows[] = {
        {200.0, 10, 20.0}, // factor 0: held at 20 Hz
        {200.0, 11, 20.0},      {200.0, 22, 20.0},     {200.0, 23, 20.0},
        {200.0, 0, 186.0},      {20000.0, 0, 18600.0}, // 0.93 of the main cutoff
        {20000.0, 12, 19400.0}, {1000.0, 9, 350.0},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.mainHz << " Hz, tap " << r.tap);
        Ambience room;
        configure(room, 3, 44100.0, r.mainHz);
        EXPECT_NEAR(room.tapCutoffHz(r.tap), r.expectedHz, 1e-9);
        EXPECT_NEAR(room.tapCoefficient(r.tap),
                    std::exp(-2.0 * std::numbers::pi * r.expectedHz / 44100.0), 1e-15);
    }
}

// Impulse response of each channel: a sum of one-pole tails. A tap blends
// its whole-sample delay n with the next newer sample by the fraction f, so
// its reflection arrives at n - f, one sample before n at the earliest. The
// response's sum is wet·Σ gains (the one-poles and the interpolation pass DC
// unchanged), it starts one sample before the first tap's whole sample, and
// its centroid is Σ g·(n - f + p/(1 - p)) / Σ g (the one-pole's impulse
// response (1 - p)·p^n has centroid p/(1 - p)): this pins every fractional
// delay and the direction of the interpolation.
TEST(Ambience, ImpulseResponseMatchesTheTaps)
{
    for (double rate : {44100.0, 48000.0})
    {
        SCOPED_TRACE(rate);
        Ambience room;
        configure(room, 2, rate, 20000.0);
        const int length = 16384;
        std::vector<double> left(length), right(length);
        for (int i = 0; i < length; ++i)
        {
            const double x = i == 0 ? 1.0 : 0.0;
            const Ambience::Frame e = room.processRoom(x, 0.5 * x);
            left[i] = e.left;
            right[i] = e.right;
        }
        for (int channel = 0; channel < 2; ++channel)
        {
            SCOPED_TRACE(channel == 0 ? "left" : "right");
            const std::vector<double>& y = channel == 0 ? left : right;
            const double scale = channel == 0 ? 1.0 : 0.5;
            double gains = 0.0, moment = 0.0;
            for (int k = 0; k < RoomTapTable::kTaps; ++k)
            {
                const int tap = 12 * channel + k;
                const double g = room.tapGain(tap);
                const double p = room.tapCoefficient(tap);
                const double delay = room.tapDelaySamples(tap);
                const double whole = std::floor(delay);
                gains += g;
                moment += g * (whole - (delay - whole) + p / (1.0 - p));
            }
            double sum = 0.0, weighted = 0.0;
            int first = -1;
            for (int i = 0; i < length; ++i)
            {
                sum += y[i];
                weighted += i * y[i];
                if (first < 0 && y[i] != 0.0) first = i;
            }
            EXPECT_NEAR(sum, scale * gains, 1e-9);
            EXPECT_NEAR(weighted / sum, moment / gains, 1e-6);
            EXPECT_EQ(first, static_cast<int>(room.tapDelaySamples(12 * channel)) - 1);
        }
    }
}

TEST(Ambience, AmountZeroReturnsNothing)
{
    Ambience room;
    configure(room, 4, 44100.0);
    room.setWet(0.0);
    room.resetRoom();
    for (int i = 0; i < 20000; ++i)
    {
        const double x = std::sin(0.05 * i);
        const Ambience::Frame e = room.process(x, -x);
        ASSERT_EQ(e.left, 0.0);
        ASSERT_EQ(e.right, 0.0);
    }
}

// The wet level glides with a 30 ms time constant at the room's rate.
TEST(Ambience, WetGlidesWithThirtyMilliseconds)
{
    const double rate = 48000.0;
    Ambience room;
    configure(room, 3, rate);
    room.setWet(0.0);
    room.resetRoom();
    room.setWet(1.0);
    const int n = static_cast<int>(0.03 * rate);
    for (int i = 0; i < n; ++i)
        room.processRoom(0.0, 0.0);
    const double a = 1.0 - std::exp(-1.0 / (0.03 * rate));
    EXPECT_NEAR(room.wet(), 1.0 - std::pow(1.0 - a, n), 1e-9);
    EXPECT_NEAR(room.wet(), 1.0 - std::exp(-1.0), 1e-3);
}

// "Color" c: low shelf at -12·c dB (heard at DC, where the peak is flat)
// and peak at 12·c - 3 dB at 1500 Hz (where the shelf adds its own |H|).
TEST(Ambience, ColourFollowsItsGains)
{
    const double rate = 44100.0;
    for (double c : {0.0, 0.25, 0.508422, 1.0})
    {
        SCOPED_TRACE(c);
        Ambience room;
        configure(room, 3, rate);
        room.setColour(c);
        room.resetRoom();
        EXPECT_NEAR(room.colourShelf().gainDb(), -12.0 * c, 1e-12);
        EXPECT_NEAR(room.colourPeak().gainDb(), 12.0 * c - 3.0, 1e-12);

        double dc = 0.0;
        for (int i = 0; i < 44100; ++i)
            dc = room.colour({1.0, 1.0}).left;
        EXPECT_NEAR(toDb(dc), -12.0 * c, 1e-3);

        room.resetRoom();
        const auto h = sineResponse(
            [&](double x) {
                return room.colour({x, x}).right;
            },
            rate, 1500.0);
        const double expectedDb = 12.0 * c - 3.0 + toDb(magnitudeAt(room.colourShelf(), 1500.0));
        EXPECT_NEAR(toDb(std::abs(h)), expectedDb, 0.01);
    }
}

// After the input stops, the reflections and the colour tails die away.
TEST(Ambience, SilenceDecaysBelowTheDenormalRange)
{
    Ambience room;
    configure(room, 5, 44100.0, 200.0); // slow 20 Hz tap low-passes: the longest tails
    room.setColour(1.0);
    for (int i = 0; i < 44100; ++i)
    {
        const double x = std::sin(0.01 * i) + 0.3 * std::sin(0.37 * i);
        room.process(x, 0.7 * x);
    }
    Ambience::Frame e;
    for (int i = 0; i < 10 * 44100; ++i)
        e = room.process(0.0, 0.0);
    for (int i = 0; i < 4410; ++i)
    {
        e = room.process(0.0, 0.0);
        ASSERT_TRUE(isCleanSample(e.left) && isCleanSample(e.right)) << i;
        ASSERT_LT(std::fabs(e.left), 1e-20);
        ASSERT_LT(std::fabs(e.right), 1e-20);
    }
}

// Rates where the largest room would need more than the ring holds keep
// every tap inside the ring; invalid rates fall back to 44100 Hz.
TEST(Ambience, ExtremeRatesStayInsideTheRing)
{
    for (double rate :
         {1000.0, 384000.0, 1000000.0, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    {
        SCOPED_TRACE(rate);
        Ambience room;
        room.setSampleRate(rate);
        room.setRoomSize(4.0);
        room.setVirtualSize(4.0);
        room.setLrDelay(1.5);
        room.setWet(1.0);
        room.resetRoom();
        const double valid = (rate >= 1000.0 && rate <= 1e6) ? rate : 44100.0;
        EXPECT_EQ(room.sampleRate(), valid);
        for (int k = 0; k < Ambience::kTapCount; ++k)
        {
            EXPECT_GE(room.tapDelaySamples(k), 0.0);
            EXPECT_LE(room.tapDelaySamples(k), Ambience::kRingLength - 2.0);
        }
        for (int i = 0; i < 70000; ++i)
        {
            const Ambience::Frame e = room.process(i % 100 == 0 ? 1.0 : 0.0, 0.0);
            ASSERT_TRUE(std::isfinite(e.left) && std::isfinite(e.right));
        }
    }
}

TEST(Ambience, ProcessAndSetupAllocateNothing)
{
    Ambience room;
    configure(room, 3, 44100.0);
    AllocationCounter counter;
    for (int i = 0; i < 44100; ++i)
        room.process(std::sin(0.01 * i), 0.0);
    room.setRoomSize(2.0);
    room.setColour(0.2);
    room.setSampleRate(96000.0);
    room.setupRoom();
    room.resetRoom();
    for (int i = 0; i < 4410; ++i)
        room.process(std::sin(0.01 * i), 0.0);
    EXPECT_EQ(counter.count(), 0);
}
