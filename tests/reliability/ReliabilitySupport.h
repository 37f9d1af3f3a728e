// Shared by the reliability tests: lengths that an environment variable may
// change, test signals, finiteness, and the unwrapped rotor phase.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace reliability
{

// Sanitizer builds run the long tests shorter: they are ten to twenty times
// slower and only need to see every path, not every hour.
// (GCC defines __SANITIZE_*__; clang, which builds the ThreadSanitizer
// tree, answers __has_feature.)
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZYL_RELIABILITY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZYL_RELIABILITY_SANITIZED 1
#endif
#endif
#if defined(ZYL_RELIABILITY_SANITIZED)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// Seconds from the variable `name` (a positive number), else the default.
inline double secondsFrom(const char* name, double fallback)
{
    if (const char* text = std::getenv(name))
    {
        char* end = nullptr;
        const double v = std::strtod(text, &end);
        if (end != text && std::isfinite(v) && v > 0.0) return v;
    }
    return fallback;
}

// A quiet organ-like chord (three partials per note) at rateHz, starting at
// frame `start`, so consecutive blocks join without a click.
template <typename Sample>
void chord(std::vector<Sample>& left, std::vector<Sample>& right, long long start, double rateHz)
{
    constexpr double kNotesHz[] = {196.0, 246.94, 293.66};
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        const double t = static_cast<double>(start + static_cast<long long>(i)) / rateHz;
        double l = 0.0, r = 0.0;
        for (double f : kNotesHz)
            for (int h = 1; h <= 3; ++h)
            {
                const double a = 0.05 / h;
                l += a * std::sin(2.0 * M_PI * f * h * t);
                r += a * std::sin(2.0 * M_PI * f * h * t + 0.3 * h);
            }
        left[i] = static_cast<Sample>(l);
        right[i] = static_cast<Sample>(r);
    }
}

template <typename Sample> bool allFinite(const std::vector<Sample>& v)
{
    for (Sample x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

// Follows a phase in turns read once per block and adds up how far it
// moved, in the direction given (+1 rising, -1 falling). A move of more than
// half a turn per block cannot be told from a move backwards, so blocks must
// stay short against the rotor period.
class PhaseCounter
{
  public:
    explicit PhaseCounter(int sense) : direction_(sense) {}
    void start(double phase)
    {
        last_ = phase;
        turns_ = 0.0;
    }
    void add(double phase)
    {
        double d = phase - last_;
        d -= std::round(d);
        turns_ += direction_ * d;
        last_ = phase;
    }
    double total() const { return turns_; }

  private:
    int direction_;
    double last_ = 0.0;
    double turns_ = 0.0;
};

} // namespace reliability
