#pragma once

#include "BiquadFilter.h"

#include <array>

// Four fixed second-order sections in series, for static filter banks: no
// type, enable or glide tests per sample. It copies the designed
// coefficients of its source filters and does not follow them: load again
// after any redesign.
// Single-threaded: the engine loads, clears and runs it on the audio thread.
class MultiFilter
{
  public:
    static constexpr int kStages = 4;

    // Zero coefficients and history (silent until loaded), saturation off.
    MultiFilter() noexcept = default;

    // Copies b0, b1, b2, a1, a2 and the saturation on/k/bias of four filters.
    void load(const BiquadFilter& f1, const BiquadFilter& f2, const BiquadFilter& f3,
              const BiquadFilter& f4) noexcept;
    // Copies one filter into stage index 0..3 (others untouched).
    void loadStage(int index, const BiquadFilter& filter) noexcept;
    // Zeroes every stage history.
    void clear() noexcept;

    // The four stages with each stage's saturation.
    double process(double x) noexcept { return run<true>(x); }
    // The four stages without saturation.
    double processLinear(double x) noexcept { return run<false>(x); }

  private:
    struct Stage
    {
        // Derived
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        bool saturationOn = false;
        double saturationK = 0.001;
        double saturationBias = 0.0;
        // Running state
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    template <bool Saturate> inline double run(double x) noexcept;

    std::array<Stage, kStages> stages_{};
};

template <bool Saturate> inline double MultiFilter::run(double x) noexcept
{
    x = flushTiny(x, kSectionGuard);
    for (Stage& s : stages_)
    {
        // The history terms first: they are ready before x arrives, so each
        // section adds one multiply, one add and its guard to the chain
        // through the cascade.
        double y = s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2 + s.b0 * x;
        y = flushTiny(y, kSectionGuard);
        if constexpr (Saturate)
        {
            if (s.saturationOn)
                y = flushTiny(y / (std::fabs(y + s.saturationBias) * s.saturationK + 1.0),
                              kSectionGuard);
        }
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        x = y;
    }
    return x;
}
