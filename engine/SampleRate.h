#pragma once

#include <cmath>

// Rates the DSP blocks accept. Anything outside (0 Hz and NaN from hosts that
// have not configured yet, absurd values from broken hosts) falls back to a
// common studio rate so that no coefficient is ever poisoned.
inline constexpr double kMinSampleRateHz = 1000.0;
inline constexpr double kMaxSampleRateHz = 1000000.0;
inline constexpr double kFallbackSampleRateHz = 44100.0;

inline bool isValidSampleRate(double rateHz) noexcept
{
    return std::isfinite(rateHz) && rateHz >= kMinSampleRateHz && rateHz <= kMaxSampleRateHz;
}

// The rate a block designs at: the true rate when valid, the fallback otherwise.
inline double validSampleRate(double rateHz) noexcept
{
    return isValidSampleRate(rateHz) ? rateHz : kFallbackSampleRateHz;
}
