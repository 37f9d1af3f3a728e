#pragma once

#include <cmath>
#include <complex>
#include <numbers>

// Steady-state complex response of a running process at one frequency:
// feed a unit sine, let it settle, then correlate the output with sine and
// cosine over exactly `seconds` of signal. With rate·seconds samples and a
// whole number of cycles (integer Hz over whole seconds) the correlation is
// exact for a linear time-invariant process.
template <typename Process>
std::complex<double> sineResponse(Process&& process, double rateHz, double probeHz,
                                  double settleSec = 0.5, double seconds = 1.0)
{
    const double w = 2.0 * std::numbers::pi * probeHz / rateHz;
    const long settle = static_cast<long>(settleSec * rateHz);
    const long n = static_cast<long>(seconds * rateHz);
    double inPhase = 0.0, quadrature = 0.0;
    for (long i = 0; i < settle + n; ++i)
    {
        const double y = process(std::sin(w * static_cast<double>(i)));
        if (i >= settle)
        {
            inPhase += y * std::sin(w * static_cast<double>(i));
            quadrature += y * std::cos(w * static_cast<double>(i));
        }
    }
    // y = |H| sin(wn + phi) = |H| (sin wn cos phi + cos wn sin phi)
    return std::complex<double>(2.0 * inPhase / n, 2.0 * quadrature / n);
}

inline double toDb(double magnitude)
{
    return 20.0 * std::log10(magnitude);
}

// Angle difference wrapped into (-pi, pi].
inline double phaseDifference(double a, double b)
{
    return std::remainder(a - b, 2.0 * std::numbers::pi);
}

// True when x is neither NaN, Inf nor subnormal.
inline bool isCleanSample(double x)
{
    const int c = std::fpclassify(x);
    return c == FP_ZERO || c == FP_NORMAL;
}
