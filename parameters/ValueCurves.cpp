#include "parameters/ValueCurves.h"

#include <cmath>
#include <numbers>

namespace curve
{
namespace
{

// Round to single precision and widen again.
inline double single(double x) noexcept
{
    return static_cast<double>(static_cast<float>(x));
}

} // namespace

double level(float v) noexcept
{
    // 0.5048 makes v = 0.5 land on unity gain: 0.5048 * (e^1.0925 - 1) = 1.0004.
    constexpr double kScale = 0.5048;
    return single(kScale * std::exp(2.185 * v) - kScale);
}

double coefficient(float v) noexcept
{
    // kScale = 1 / (e^2.18457 - 1): 1.0 at v = 1.
    constexpr double kScale = 0.126794;
    return single(kScale * std::exp(2.18457 * v) - kScale);
}

double radiusMetres(float v) noexcept
{
    return single(0.201667 * std::exp(0.482324 * v) - 0.0766667);
}

double frequencyHz(float v) noexcept
{
    // Two decades above 200 Hz.
    return single(200.0 * std::pow(100.0, static_cast<double>(v)));
}

double timeSec(float v) noexcept
{
    // The 0.1 enters as the float nearest to it, not as the double 0.1.
    constexpr double kBaseSec = static_cast<double>(0.1f);
    return single(std::pow(100.0, static_cast<double>(v)) * kBaseSec);
}

double hornHighPassHz(float v) noexcept
{
    if (static_cast<double>(v) < 0.01) return 0.0;
    return std::exp(2.966 * v) * 53.33 - 34.94;
}

double drumLowPassHz(float v) noexcept
{
    return v == 1.0f ? 0.0 : frequencyHz(v);
}

double speedRevPerSec(float v) noexcept
{
    return v * 10.0f;
}

double distanceMetres(float v) noexcept
{
    return single(v * 1.3 + 0.35);
}

double decibels(float v) noexcept
{
    return v * 24.0f - 12.0f;
}

double roomSize(float v) noexcept
{
    return 0.1 * std::exp(3.58352 * v) + 0.4;
}

double virtualRoomSize(float v) noexcept
{
    return 0.25 * std::exp(2.77259 * v);
}

double roomLrDelayMetres(float v) noexcept
{
    return 0.15 * std::exp(2.30259 * v);
}

PanGains panLaw(double v) noexcept
{
    constexpr double kQuarterTurn = std::numbers::pi / 2.0;
    return {std::sin((1.0 - v) * kQuarterTurn), std::sin(v * kQuarterTurn)};
}

int steppedPosition(float v, int positions) noexcept
{
    if (positions < 2) return 0;
    const float x = v * static_cast<float>(positions - 1) + 0.5f;
    // The comparisons are false for NaN, which thus lands on 0.
    if (!(x >= 1.0f)) return 0;
    if (x >= static_cast<float>(positions - 1)) return positions - 1;
    return static_cast<int>(x); // truncation toward zero, x is positive here
}

} // namespace curve
