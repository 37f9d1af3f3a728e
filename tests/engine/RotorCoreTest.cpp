// What every rotor promises, whichever it is: the horn and the drum share
// their geometry, rings and static path, so each case runs for both.
#include "engine/DrumRotor.h"
#include "engine/HornRotor.h"

#include "RotorTestSupport.h"
#include "SineResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
void configure(HornRotor& h, double rate, double angle)
{
    configureHorn(h, rate, angle);
}
void configure(DrumRotor& d, double rate, double angle)
{
    configureDrum(d, rate, angle);
}

// Everything a rotor puts out for one input sample: the drum's low band
// leaves beside its main output.
double sampleOf(HornRotor& h, double x)
{
    return h.process(x);
}
double sampleOf(DrumRotor& d, double x)
{
    const double y = d.process(x);
    return y + d.lowOutput();
}

template <class Rotor> class RotorCoreTest : public testing::Test
{
};
using RotorTypes = testing::Types<HornRotor, DrumRotor>;
TYPED_TEST_SUITE(RotorCoreTest, RotorTypes);

constexpr RotorModel kModels[] = {RotorModel::Full, RotorModel::Simple};
} // namespace

TYPED_TEST(RotorCoreTest, QuarterTurnMicrophoneAnglesCountAsFront)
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
        for (RotorModel model : kModels)
        {
            TypeParam rotor(model);
            rotor.setMicAngle(row.angle);
            rotor.updateGeometry();
            EXPECT_EQ(rotor.sideSign(), row.sideSign);
        }
    }
}

TYPED_TEST(RotorCoreTest, MicrophoneOnTheAxisOrOnAnImageSourceStaysFinite)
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
        for (RotorModel model : kModels)
        {
            TypeParam rotor(model);
            configure(rotor, 44100.0, row.angle);
            rotor.setMicDistance(row.distance);
            rotor.updateGeometry();
            EXPECT_TRUE(std::isfinite(rotor.levelScale()));
            for (int j = 0; j < TypeParam::kRays; ++j)
                EXPECT_GT(rotor.ray(j).halfWidthTurns, 0.0);
            bool finite = true;
            for (double x : whiteNoise(4000, 1.0))
                finite = finite && std::isfinite(sampleOf(rotor, x));
            EXPECT_TRUE(finite);
        }
    }
}

TYPED_TEST(RotorCoreTest, FlipToTheStoredValueChangesNothing)
{
    TypeParam once(RotorModel::Full), twice(RotorModel::Full);
    configure(once, 44100.0, 0.1);
    configure(twice, 44100.0, 0.1);
    const std::vector<double> in = whiteNoise(6000, 1.0);
    double difference = 0.0;
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        if (n == 3000) twice.setFlip(1.0);
        difference =
            std::max(difference, std::fabs(sampleOf(once, in[n]) - sampleOf(twice, in[n])));
    }
    EXPECT_EQ(difference, 0.0);
}

TYPED_TEST(RotorCoreTest, SilenceAfterLoudInputDecaysCleanly)
{
    for (double rate : {22050.0, 44100.0, 96000.0, 192000.0})
    {
        for (RotorModel model : kModels)
        {
            SCOPED_TRACE(testing::Message()
                         << rate << (model == RotorModel::Full ? " full" : " simple"));
            TypeParam rotor(model);
            configure(rotor, rate, 0.1);
            rotor.rayGains().staticRay = 0.5;
            bool finite = true;
            for (double x : whiteNoise(static_cast<std::size_t>(0.3 * rate), 4.0))
                finite = finite && std::isfinite(sampleOf(rotor, x));
            // The slowest body resonance (the horn's 390 Hz, Q 40) decays
            // with a time constant of Q/(π·f) = 33 ms: 2.5 s take it far
            // below 1e-20.
            const long silence = static_cast<long>(2.5 * rate);
            const long tail = static_cast<long>(0.25 * rate);
            double tailPeak = 0.0;
            bool clean = true;
            for (long n = 0; n < silence; ++n)
            {
                const double y = sampleOf(rotor, 0.0);
                clean = clean && isCleanSample(y);
                if (n >= silence - tail) tailPeak = std::max(tailPeak, std::fabs(y));
            }
            EXPECT_TRUE(finite);
            EXPECT_TRUE(clean);
            EXPECT_LT(tailPeak, 1e-20);
        }
    }
}

TYPED_TEST(RotorCoreTest, RotorRateIsTheTrueRateWithinTheRings)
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
        TypeParam rotor(RotorModel::Full);
        configure(rotor, row.requested, 0.0);
        EXPECT_EQ(rotor.rate(), row.expected);
        EXPECT_EQ(rotor.noisePlayer()->sampleRate(), row.expected);

        // The farthest microphone at the highest rate still reads inside
        // the rings: the output stays finite.
        rotor.setMicDistance(1.98);
        rotor.updateGeometry();
        bool finite = true;
        for (double x : whiteNoise(8000, 1.0))
            finite = finite && std::isfinite(sampleOf(rotor, x));
        EXPECT_TRUE(finite);
    }
}
