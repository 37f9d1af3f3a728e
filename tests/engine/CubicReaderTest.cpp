#include "engine/CubicReaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A ring of `size` samples stored twice plus the three-sample tail, sized
// exactly so that the address sanitizer catches any read outside it.
template <typename Sample, typename F> std::vector<Sample> makeRing(int size, F value)
{
    std::vector<Sample> ring(static_cast<size_t>(size) + 3);
    for (int j = 0; j < size + 3; ++j)
        ring[j] = static_cast<Sample>(value(j % size));
    return ring;
}

template <typename Sample, typename F> std::vector<Sample> makeTable(int last, F value)
{
    std::vector<Sample> table(static_cast<size_t>(last) + 1);
    for (int j = 0; j <= last; ++j)
        table[j] = static_cast<Sample>(value(j));
    return table;
}

template <typename Sample> class CubicReader : public testing::Test
{
};
using SampleTypes = testing::Types<double, float>;
TYPED_TEST_SUITE(CubicReader, SampleTypes);
} // namespace

TYPED_TEST(CubicReader, RingReturnsStoredSamplesAtIntegerPositionsAnyLapAway)
{
    constexpr int kSize = 16;
    const auto ring = makeRing<TypeParam>(kSize, [](int j) { return 0.1 * j * j - j + 0.25; });
    for (int j = 0; j < kSize; ++j)
        for (int lap : {-3, -1, 0, 1, 2, 1000})
        {
            const double position = j + lap * kSize;
            EXPECT_EQ(cubicRingRead(position, ring.data(), kSize), static_cast<double>(ring[j]))
                << position;
        }
}

TYPED_TEST(CubicReader, RingIsExactForQuadraticsBetweenSamples)
{
    // Catmull-Rom reproduces polynomials up to degree two; away from the
    // wrap point the ring holds one.
    constexpr int kSize = 64;
    auto quadratic = [](double t) { return 0.01 * t * t - 0.3 * t + 1.0; };
    const auto ring = makeRing<TypeParam>(kSize, [&](int j) { return quadratic(j); });
    const double tolerance = sizeof(TypeParam) == 4 ? 1e-5 : 1e-12;
    for (double p : {1.5, 2.25, 10.1, 30.999, 61.5})
    {
        EXPECT_NEAR(cubicRingRead(p, ring.data(), kSize), quadratic(p), tolerance) << p;
        EXPECT_NEAR(cubicRingRead(p - 4 * kSize, ring.data(), kSize), quadratic(p), tolerance) << p;
    }
}

TYPED_TEST(CubicReader, RingIsContinuousAcrossSamplesAndTheWrap)
{
    constexpr int kSize = 32;
    const auto ring = makeRing<TypeParam>(kSize, [](int j) { return std::sin(j * 0.7) + 0.1 * j; });
    for (int j = 0; j <= kSize; ++j)
    {
        const double at = cubicRingRead(j, ring.data(), kSize);
        EXPECT_NEAR(cubicRingRead(j - 1e-9, ring.data(), kSize), at, 1e-7) << j;
        EXPECT_NEAR(cubicRingRead(j + 1e-9, ring.data(), kSize), at, 1e-7) << j;
    }
}

TYPED_TEST(CubicReader, RingReadsNonFiniteAndHugePositionsInsideItsData)
{
    constexpr int kSize = 8;
    const auto ring = makeRing<TypeParam>(kSize, [](int j) { return j + 1.0; });
    for (double p : {kNaN, kInf, -kInf})
        EXPECT_EQ(cubicRingRead(p, ring.data(), kSize), 1.0) << p; // read as position 0
    // Huge values reduce without a loop and land somewhere on the ring.
    // The cubic overshoots between samples by at most 1/8 of a step.
    for (double p : {1e300, -1e300, -1e18 - 0.5, 4e9 + 0.25, -1e-300})
    {
        const double v = cubicRingRead(p, ring.data(), kSize);
        EXPECT_TRUE(std::isfinite(v)) << p;
        EXPECT_GE(v, 0.0) << p;
        EXPECT_LE(v, kSize + 1.0) << p;
    }
}

TYPED_TEST(CubicReader, TableClampsAtBothEndsAndStaysInside)
{
    constexpr int kLast = 511;
    const auto table = makeTable<TypeParam>(kLast, [](int j) { return 3.0 + j * 0.5; });
    const double first = table[0], last = table[kLast];
    for (double x : {-1.0, 0.0, -kInf, kNaN, -1e300})
        EXPECT_EQ(cubicTableRead(x, table.data(), kLast), first) << x;
    for (double x : {511.0, 600.0, kInf, 1e300})
        EXPECT_EQ(cubicTableRead(x, table.data(), kLast), last) << x;
    for (int j : {0, 1, 255, 510})
        EXPECT_EQ(cubicTableRead(j, table.data(), kLast), static_cast<double>(table[j])) << j;
    // A straight line (slope s) reads straight between interior entries. Next
    // to an end the missing neighbour repeats the end entry, which bends the
    // cubic by -s·d(1-d)²/2 at the first interval and +s·d²(1-d)/2 at the last.
    constexpr double s = 0.5;
    auto line = [](double x) { return 3.0 + x * s; };
    for (double x : {1.25, 250.3, 509.5})
        EXPECT_NEAR(cubicTableRead(x, table.data(), kLast), line(x), 1e-5) << x;
    for (double d : {0.25, 0.5, 0.9})
    {
        EXPECT_NEAR(cubicTableRead(d, table.data(), kLast), line(d) - s * d * (1 - d) * (1 - d) / 2,
                    1e-5)
            << d;
        EXPECT_NEAR(cubicTableRead(kLast - 1 + d, table.data(), kLast),
                    line(kLast - 1 + d) + s * d * d * (1 - d) / 2, 1e-4)
            << d;
    }
}

TYPED_TEST(CubicReader, TableIsContinuousAtEveryEntry)
{
    constexpr int kLast = 20;
    const auto table = makeTable<TypeParam>(kLast, [](int j) { return std::cos(j * 0.9); });
    for (int j = 0; j <= kLast; ++j)
    {
        const double at = cubicTableRead(j, table.data(), kLast);
        EXPECT_NEAR(cubicTableRead(j - 1e-9, table.data(), kLast), at, 1e-7) << j;
        EXPECT_NEAR(cubicTableRead(j + 1e-9, table.data(), kLast), at, 1e-7) << j;
    }
}

TEST(Frac, WrapsIntoTheUnitIntervalFromBothSides)
{
    struct Row
    {
        double x, expected;
    };
    const Row rows[] = {{0.25, 0.25}, {3.75, 0.75}, {-0.25, 0.75},
                        {-3.5, 0.5},  {-1.0, 0.0},  {2.0, 0.0}};
    for (const Row& r : rows)
        EXPECT_EQ(frac(r.x), r.expected) << r.x;
}
