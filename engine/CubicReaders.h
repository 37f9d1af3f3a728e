#pragma once

#include <cmath>

// Catmull-Rom readers for delay lines, lookup tables and sample tables.
// Every reader stays inside its data whatever the position: a non-finite
// position is read as position 0, and positions are reduced with floor
// arithmetic (a loop would hang on -inf or a huge negative position).

// Fractional part, always x - floor(x): negative values wrap upwards too.
// Note that a tiny negative x rounds to exactly 1.0.
inline double frac(double x) noexcept
{
    return x - std::floor(x);
}

namespace cubic_detail
{
// Catmull-Rom cubic through p1 (d = 0) and p2 (d = 1).
inline double catmullRom(double d, double p0, double p1, double p2, double p3) noexcept
{
    const double d2 = d * d;
    const double d3 = d2 * d;
    return 0.5 * ((2.0 * d2 - d3 - d) * p0 + (3.0 * d3 - 5.0 * d2 + 2.0) * p1 +
                  (4.0 * d2 - 3.0 * d3 + d) * p2 + (d3 - d2) * p3);
}

// Position reduced into [0, size).
inline double wrapPosition(double position, int size) noexcept
{
    if (!std::isfinite(position)) return 0.0;
    const double n = static_cast<double>(size);
    const double r = position - std::floor(position / n) * n;
    // Rounding can leave exactly n (tiny negative input) or a value just
    // outside for huge inputs; both are equivalent to 0 on the ring.
    return (r >= 0.0 && r < n) ? r : 0.0;
}

template <typename Sample>
inline double ringRead(double position, const Sample* buffer, int size) noexcept
{
    if (size <= 0) return 0.0;
    const double p = wrapPosition(position, size);
    const int i = static_cast<int>(p);
    const int k = (i - 1 + size) % size;
    const double d = (p - i + 1e-12) - 1e-12;
    return catmullRom(d, buffer[k], buffer[k + 1], buffer[k + 2], buffer[k + 3]);
}

template <typename Sample> inline double tableRead(double x, const Sample* table, int last) noexcept
{
    if (!(x > 0.0) || last <= 0) // also NaN
        return table[0];
    if (x >= last) // also +inf
        return table[last];
    const int i = static_cast<int>(x);
    const double d = x - i;
    const int left = i > 0 ? i - 1 : 0;
    const int right = i + 2 < last ? i + 2 : last;
    return catmullRom(d, table[left], table[i], table[i + 1], table[right]);
}
} // namespace cubic_detail

// Delay-line read at a fractional sample position (any value; it wraps
// modulo size). The ring holds size + 3 samples: every sample is written at j
// and again at j + size, so the four neighbours never need a wrap.
// An integer position returns the stored sample exactly.
inline double cubicRingRead(double position, const double* buffer, int size) noexcept
{
    return cubic_detail::ringRead(position, buffer, size);
}

// Same for 32-bit sample tables (stored with their first 3 samples appended).
inline double cubicRingRead(double position, const float* buffer, int size) noexcept
{
    return cubic_detail::ringRead(position, buffer, size);
}

// Lookup-table read at x over entries 0..last. Positions at or below 0 give
// table[0], at or above last give table[last]; neighbours beyond either end
// reuse the end entry.
inline double cubicTableRead(double x, const double* table, int last) noexcept
{
    return cubic_detail::tableRead(x, table, last);
}

// Same for 32-bit sample tables.
inline double cubicTableRead(double x, const float* table, int last) noexcept
{
    return cubic_detail::tableRead(x, table, last);
}
