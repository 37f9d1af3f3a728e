// The full rotors look their rays up several at a time; that may never
// change a single bit of what they put out, whatever the geometry, including
// a microphone on the mouth circle or on the axis.
#include "engine/DrumRotor.h"
#include "engine/HornRotor.h"

#include "RotorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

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
// The horn has no separate low output, so for it only process results are compared.
double lowOutputOf(const HornRotor&)
{
    return 0.0;
}
double lowOutputOf(const DrumRotor& d)
{
    return d.lowOutput();
}

template <class Rotor> class RayLanesTest : public testing::Test
{
};
using RotorTypes = testing::Types<HornRotor, DrumRotor>;
TYPED_TEST_SUITE(RayLanesTest, RotorTypes);
} // namespace

TYPED_TEST(RayLanesTest, EveryWidthGivesTheOneRayResultBitForBit)
{
    struct Row
    {
        double angle;
        double distanceM;
        double amRadiusM;
        double flip;
        const char* what;
    };
    // The last two rows put the microphone exactly on the AM radius and at distance zero.
    const Row rows[] = {
        {-0.31, 1.0, 0.2, 1.0, "front, beyond a corner"},
        {0.0, 0.6, 0.18, 1.0, "straight in front"},
        {0.45, 1.4, 0.25, -1.0, "behind, flipped"},
        {0.2, 0.2, 0.2, 1.0, "on the mouth circle"},
        {-0.1, 0.0, 0.2, 1.0, "on the axis"},
    };
    constexpr double kRate = 48000.0;
    constexpr int kSamples = 6000;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Each wider lane setting is checked against a rotor that looks rays up one at a time.
        for (const ray_lanes::Width width : {ray_lanes::Width::Widest, ray_lanes::Width::Pairs})
        {
            TypeParam lanes(RotorModel::Full);
            TypeParam oneByOne(RotorModel::Full);
            // Both rotors get the same configuration steps in the same order, so they start from
            // identical state.
            for (TypeParam* r : {&lanes, &oneByOne})
            {
                configure(*r, kRate, row.angle);
                r->setMicDistance(row.distanceM);
                r->setFlip(row.flip);
                r->setAmRadius(row.amRadiusM);
                r->updateGeometry();
                r->rebuildFilters();
                r->resetState();
            }
            lanes.setRayLanes(width);
            oneByOne.setRayLanes(ray_lanes::Width::OneByOne);
            std::uint32_t seed = 1;
            int differing = 0;
            for (int i = 0; i < kSamples; ++i)
            {
                // Halfway through, both rotors start the same lever change, so the comparison also
                // covers a speed glide.
                if (i == kSamples / 2)
                    for (TypeParam* r : {&lanes, &oneByOne})
                        r->setLever(1.0); // a glide down to the slow speed
                seed = seed * 1664525u + 1013904223u;
                // The top 24 bits of the seed divided by 2^24 give [0, 1); subtracting 0.5 centres
                // the input on zero.
                const double x = static_cast<double>(seed >> 8) / (1u << 24) - 0.5;
                const double a = lanes.process(x);
                const double b = oneByOne.process(x);
                // The comparison is exact, not a tolerance, so any single differing bit of either
                // output counts the sample.
                if (a != b || lowOutputOf(lanes) != lowOutputOf(oneByOne)) ++differing;
            }
            EXPECT_EQ(differing, 0) << "width " << static_cast<int>(width);
        }
    }
}
