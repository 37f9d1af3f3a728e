/*
 * Checks the functions that map a normalized float to engine values. These cover levels,
 * coefficients, radii, frequencies, times, speeds, distances, decibels and room sizes, plus the
 * pan law, stepped-position decoding and the on/off switch. Tabulated points are compared within
 * per-row tolerances. Eight curves must return values exactly representable as float, and several
 * formulas are pinned to their exact evaluation precision. The stepped decoder is also driven with
 * out-of-range, infinite and NaN inputs.
 */
#include "parameters/ValueCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using CurveFn = double (*)(float);

struct CurveRow
{
    const char* what;
    CurveFn curve;
    float v;
    double expected;
    // A tolerance of 0 demands exact equality from EXPECT_NEAR.
    double tolerance;
};

// Endpoints and the engine values the parameter table names for its defaults.
TEST(ValueCurves, EndpointsAndTabulatedEngineValues)
{
    const CurveRow rows[] = {
        {"level 0", curve::level, 0.0f, 0.0, 0.0},
        {"level 0.5 is unity", curve::level, 0.5f, 1.000, 5e-4},
        {"level 1", curve::level, 1.0f, 3.983, 5e-4},
        {"level 0.55", curve::level, 0.55f, 1.174, 5e-4},
        {"level 0.61418", curve::level, 0.61418f, 1.427, 5e-4},
        {"level 0.06", curve::level, 0.06f, 0.071, 5e-4},
        {"coefficient 0", curve::coefficient, 0.0f, 0.0, 0.0},
        {"coefficient 1", curve::coefficient, 1.0f, 1.000, 5e-6},
        {"coefficient 0.922695", curve::coefficient, 0.922695f, 0.825, 5e-4},
        {"coefficient 0.795879", curve::coefficient, 0.795879f, 0.595, 5e-4},
        {"radius 0", curve::radiusMetres, 0.0f, 0.125, 1e-6},
        {"radius 1", curve::radiusMetres, 1.0f, 0.25, 1e-6},
        {"radius 0.245586", curve::radiusMetres, 0.245586f, 0.150, 5e-4},
        {"radius 0.67334", curve::radiusMetres, 0.67334f, 0.202, 5e-4},
        {"frequency 0", curve::frequencyHz, 0.0f, 200.0, 0.0},
        {"frequency 1", curve::frequencyHz, 1.0f, 20000.0, 0.0},
        {"frequency 0.69897", curve::frequencyHz, 0.69897f, 5000.0, 0.05},
        {"frequency 0.256055", curve::frequencyHz, 0.256055f, 650.339, 5e-3},
        {"frequency 0.849902", curve::frequencyHz, 0.849902f, 10019.0, 0.5},
        {"time 0", curve::timeSec, 0.0f, 0.1, 1e-8},
        {"time 1", curve::timeSec, 1.0f, 10.0, 1e-6},
        {"time 0.395142", curve::timeSec, 0.395142f, 0.617, 5e-4},
        {"time 0.759256", curve::timeSec, 0.759256f, 3.30, 5e-3},
        {"speed 0", curve::speedRevPerSec, 0.0f, 0.0, 0.0},
        {"speed 1", curve::speedRevPerSec, 1.0f, 10.0, 0.0},
        {"speed 0.677088", curve::speedRevPerSec, 0.677088f, 6.771, 5e-4},
        {"distance 0", curve::distanceMetres, 0.0f, 0.35, 1e-7},
        {"distance 0.5", curve::distanceMetres, 0.5f, 1.0, 0.0},
        {"distance 1", curve::distanceMetres, 1.0f, 1.65, 1e-7},
        {"decibels 0", curve::decibels, 0.0f, -12.0, 0.0},
        {"decibels 0.5", curve::decibels, 0.5f, 0.0, 0.0},
        {"decibels 1", curve::decibels, 1.0f, 12.0, 0.0},
        {"room size 0", curve::roomSize, 0.0f, 0.5, 1e-12},
        {"room size 1", curve::roomSize, 1.0f, 4.0, 1e-4},
        {"virtual room size 0", curve::virtualRoomSize, 0.0f, 0.25, 1e-12},
        {"virtual room size 1", curve::virtualRoomSize, 1.0f, 4.0, 1e-4},
        {"room delay 0", curve::roomLrDelayMetres, 0.0f, 0.15, 1e-12},
        {"room delay 1", curve::roomLrDelayMetres, 1.0f, 1.5, 1e-4},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        EXPECT_NEAR(row.curve(row.v), row.expected, row.tolerance);
    }
    // level(1) is about 3.983, and 20·log10(3.983) ≈ 12.0, so full scale is +12 dB over unity.
    EXPECT_NEAR(20.0 * std::log10(curve::level(1.0f)), 12.0, 0.01);
}

// Every curve but the pan law hands on a value that is exactly a float.
TEST(ValueCurves, SinglePrecisionCurvesReturnFloatValues)
{
    const CurveFn curves[] = {curve::level,          curve::coefficient, curve::radiusMetres,
                              curve::frequencyHz,    curve::timeSec,     curve::speedRevPerSec,
                              curve::distanceMetres, curve::decibels};
    // The float accumulator samples 27 points from 0 up to about 0.965. 1.0 itself is covered only
    // by the endpoint table.
    for (CurveFn fn : curves)
        for (float v = 0.0f; v <= 1.0f; v += 0.0371f)
        {
            const double x = fn(v);
            // A value that survives a round trip through float unchanged is exactly a float.
            EXPECT_EQ(x, static_cast<double>(static_cast<float>(x))) << "v=" << v;
        }
}

TEST(ValueCurves, FormulasInTheirStatedPrecision)
{
    // This samples 23 points from 0 up to about 0.961.
    for (float v = 0.0f; v <= 1.0f; v += 0.0437f)
    {
        SCOPED_TRACE(v);
        // The formula is evaluated in double and then rounded to float. At v = 0.5 it gives
        // 0.5048·(e^1.0925 − 1) ≈ 1.000, the unity level.
        EXPECT_EQ(curve::level(v), static_cast<float>(0.5048 * std::exp(2.185 * v) - 0.5048));
        // At v = 0.5 this is 10 · 0.1f ≈ 1.0 s, matching the "1.0" s that the text test expects
        // for kHDecel.
        EXPECT_EQ(curve::timeSec(v), static_cast<float>(std::pow(100.0, double(v)) * double(0.1f)));
        // Single-precision products: a double product would differ in the low bits.
        EXPECT_EQ(curve::decibels(v), static_cast<double>(v * 24.0f - 12.0f));
        EXPECT_EQ(curve::speedRevPerSec(v), static_cast<double>(v * 10.0f));
        // The double product is rounded to float once at the end. At v = 0.5 that gives 1.0 m.
        EXPECT_EQ(curve::distanceMetres(v), static_cast<float>(double(v) * 1.3 + 0.35));
    }
    // The time curve's base is the float 0.1, not the double 0.1.
    EXPECT_EQ(curve::timeSec(0.0f), static_cast<double>(0.1f));
}

TEST(ValueCurves, PanLawIsConstantPower)
{
    const struct
    {
        double v, left, right, tolerance;
    } rows[] = {
        {0.0, 1.0, 0.0, 0.0},
        {1.0, 0.0, 1.0, 1e-15},
        {0.5, std::sqrt(0.5), std::sqrt(0.5), 1e-15},
        {0.476328, 0.733, 0.680, 5e-4},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.v);
        const auto gains = curve::panLaw(row.v);
        EXPECT_NEAR(gains.left, row.left, row.tolerance);
        EXPECT_NEAR(gains.right, row.right, row.tolerance);
        // The sum of the squared gains must equal 1 for every row, not just the tabulated ones.
        // The 0.476328 row matches cos and sin of v·π/2 ≈ 0.748 rad.
        EXPECT_NEAR(gains.left * gains.left + gains.right * gains.right, 1.0, 1e-12);
    }
}

TEST(ValueCurves, SteppedDecodingRoundsToNearestPositionInSinglePrecision)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float v;
        int positions;
        int expected;
    } rows[] = {
        {0.0f, 6, 0},
        {1.0f, 6, 5},
        {0.25f, 6, 1}, // Setup default
        {0.28f, 6, 1},
        {0.3f, 6, 2}, // 0.3*5 + 0.5 is exactly 2.0 in single precision
        {0.1f, 6, 1}, // boundary 0.5 + 0.5 rounds up
        // The float below 0.1 still lands on 1: its sum 0.99999997 rounds to
        // 1.0 in single precision.
        {std::nextafter(0.1f, 0.0f), 6, 1},
        {0.0999f, 6, 0},
        {0.5f, 3, 1}, // Type: Tube
        {0.74f, 3, 1},
        {0.75f, 3, 2},
        {1.0f / 17.0f, 18, 1}, // MIDIchl channel 1
        {1.0f, 18, 17},        // omni
        {0.0f, 5, 0},
        {0.125f, 5, 1},
        {0.49f, 2, 0},
        {0.5f, 2, 1},
        {std::nextafter(0.5f, 0.0f), 2, 1}, // same rounding as above
        {0.4999f, 2, 0},
        // Out of range: the end positions, never an out-of-table position.
        {-0.2f, 6, 0},
        {-5.0f, 6, 0},
        {2.0f, 6, 5},
        {1e30f, 18, 17},
        {inf, 3, 2},
        {-inf, 3, 0},
        {nan, 6, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "v=" << row.v << " positions=" << row.positions);
        // The rows fit rounding v·(positions−1) + 0.5 down in float, then clamping. For example,
        // 0.25 with 6 gives 1.75, so position 1. 0.75 with 3 gives exactly 2.0, so position 2. NaN
        // is expected to give position 0.
        EXPECT_EQ(curve::steppedPosition(row.v, row.positions), row.expected);
    }
}

TEST(ValueCurves, SwitchIsOnFromOneHalf)
{
    EXPECT_FALSE(curve::switchOn(0.0f));
    EXPECT_FALSE(curve::switchOn(0.4f));
    EXPECT_TRUE(curve::switchOn(0.5f));
    EXPECT_TRUE(curve::switchOn(0.6f));
    EXPECT_TRUE(curve::switchOn(1.0f));
}

} // namespace
