#pragma once

#include <cmath>

// Recursive values are passed through an add-and-subtract of a small constant:
// a decaying tail then rounds to exactly zero instead of going denormal (which
// costs up to a hundred times the normal arithmetic on x86). The constant is
// chosen per use, far below audibility but far above the denormal range.
inline constexpr double kSmootherGuard = 1e-12; // smoothers and one-poles
inline constexpr double kSectionGuard = 1e-17;  // plain and cascade filter sections
inline constexpr double kGlideGuard = 1e-30;    // gliding filter sections

inline double flushTiny(double x, double guard) noexcept
{
    return (x + guard) - guard;
}

// Coefficient of a one-pole smoother with time constant tauSec: after tauSec
// seconds 1/e of a step remains.
inline double smoothingCoefficient(double tauSec, double rateHz) noexcept
{
    return 1.0 - std::exp(-1.0 / (tauSec * rateHz));
}

// One smoothing step, value = (target - value)·a + value, guarded.
inline double smoothTowards(double value, double target, double a) noexcept
{
    return flushTiny((target - value) * a + value, kSmootherGuard);
}

// One-pole low-pass y = (y - x)·p + x with pole p in [0, 1), guarded.
inline double onePoleLowPass(double state, double x, double pole) noexcept
{
    return flushTiny((state - x) * pole + x, kSmootherGuard);
}
