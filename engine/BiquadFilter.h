#pragma once

#include "HistoryClear.h"
#include "OnePole.h"
#include "SampleRate.h"

#include <array>
#include <limits>

// Response types. Values outside this list behave as Off (identity design).
enum class FilterType : int
{
    Off = 0,
    HighPass2 = 1,
    HighPass1 = 2,
    LowShelf = 3,
    Peak = 4,
    BandPass = 5,
    Notch = 6,
    HighShelf = 7,
    LowPass2 = 8,
    LowPass1 = 9,
    AllPass = 10,
};

// Transfer function (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
// a0 is kept for reference only (the value before normalisation); all other
// coefficients are already divided by it.
struct BiquadCoefficients
{
    double a0 = 1.0, a1 = 0.0, a2 = 0.0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
};

// The design as two zeros, two poles (complex, re/im) and a gain. Gliding
// moves these values on straight lines, so every intermediate pole lies
// between the old and the new pole and the filter never becomes unstable.
struct BiquadRoots
{
    enum Index
    {
        kZero1Re,
        kZero1Im,
        kZero2Re,
        kZero2Im,
        kPole1Re,
        kPole1Im,
        kPole2Re,
        kPole2Im,
        kGain,
        kCount
    };
    std::array<double, kCount> v{0, 0, 0, 0, 0, 0, 0, 0, 1};
};

// Second-order section with ten response types, optional 3 ms glide between
// designs and an optional saturation inside the feedback path.
// Single-threaded: setters and process calls come from the engine (audio thread).
class BiquadFilter
{
  public:
    // 44100 Hz, Off, 1 kHz, Q 0.707, 0 dB.
    BiquadFilter() noexcept;
    // Created disabled (designs the identity until setEnabled(true)), in snap mode.
    BiquadFilter(double sampleRateHz, FilterType type, double frequencyHz, double q,
                 double gainDb) noexcept;

    // Designs at the true rate when it is a valid rate (1 kHz..1 MHz), at
    // 44100 Hz otherwise; the glide length follows (3 ms); the saturation is
    // re-applied with its stored amount.
    void setSampleRate(double rateHz) noexcept;
    void setType(FilterType type) noexcept;
    // Frequency limited to [0.001, 0.499·rate]; the saturation slope is kept.
    void setFrequency(double hz) noexcept;
    // Frequency as above, Q limited to [0.0001, 1000].
    void setFrequencyAndQ(double hz, double q) noexcept;
    // All three with the limits of the single setters (gain to ±1000 dB).
    void setParameters(double hz, double q, double gainDb) noexcept;
    // Q limited; re-applies the saturation (its slope depends on Q).
    void setQ(double q) noexcept;
    void setGain(double gainDb) noexcept;
    // Switching jumps to the new design at once (no glide).
    void setEnabled(bool enabled) noexcept;
    // true: a new design takes effect at once; false: it glides over 3 ms.
    void setSnap(bool snap) noexcept;
    // amount > 0 switches the feedback saturation on with a slope that grows
    // with the frequency and falls with Q; 0 switches it off.
    void setSaturation(double amount) noexcept;
    // Offset inside the saturation, limited to ±0.25.
    void setSaturationBias(double bias) noexcept;

    // Ends any glide: the running coefficients become the design at once.
    void jumpToTarget() noexcept;
    // Clears the history, keeps the design and the glide.
    void reset() noexcept;
    // Clears the history when `which` is All, or when it holds a value that
    // is not finite (a NaN or Inf would otherwise ring forever).
    void clearHistory(HistoryClear which) noexcept;

    // Gliding filter. Off: x unchanged. Disabled with no glide left: history
    // cleared and x returned.
    double process(double x) noexcept { return run<false>(x); }
    // As process, with the feedback saturation when it is on.
    double processSaturating(double x) noexcept { return run<true>(x); }
    // Direct form with the designed coefficients: no type, enable or glide test.
    inline double processPlain(double x) noexcept;

    double sampleRate() const noexcept { return sampleRateHz_; }
    FilterType type() const noexcept { return type_; }
    double frequency() const noexcept { return frequencyHz_; }
    double q() const noexcept { return q_; }
    double gainDb() const noexcept { return gainDb_; }
    bool enabled() const noexcept { return enabled_; }
    bool snap() const noexcept { return snap_; }
    bool saturationOn() const noexcept { return saturationOn_; }
    double saturationK() const noexcept { return saturationK_; }
    double saturationAmount() const noexcept { return saturationAmount_; }
    double saturationBias() const noexcept { return saturationBias_; }
    int glideLength() const noexcept { return glideLength_; }
    int glideSamplesLeft() const noexcept { return glideCounter_; }
    const BiquadCoefficients& designed() const noexcept { return designed_; }
    // The coefficients the last processed sample used (a0 = 1).
    BiquadCoefficients active() const noexcept;
    const BiquadRoots& currentRoots() const noexcept { return current_; }
    const BiquadRoots& targetRoots() const noexcept { return target_; }

  private:
    void design() noexcept;
    void applySaturation() noexcept;
    // The glide length for the current rate, and its reciprocal.
    void setGlideLength() noexcept;
    template <bool Saturate> inline double run(double x) noexcept;
    // The coefficients (a0 = 1) of two zeros, two poles and a gain: what a
    // glide step runs on and what active() reports during a glide.
    static inline BiquadCoefficients coefficientsOf(double z1re, double z1im, double z2re,
                                                    double z2im, double p1re, double p1im,
                                                    double p2re, double p2im, double g) noexcept;

    // Settings
    double sampleRateHz_ = kFallbackSampleRateHz;
    FilterType type_ = FilterType::Off;
    double frequencyHz_ = 1000.0;
    double q_ = 0.707;
    double gainDb_ = 0.0;
    bool enabled_ = false;
    bool snap_ = true;
    double saturationAmount_ = 0.0;
    double saturationBias_ = 0.0;

    // Derived
    BiquadCoefficients designed_;
    BiquadCoefficients active_;
    BiquadRoots target_;
    BiquadRoots increment_;
    int glideLength_ = 132;
    double glideStep_ = 1.0 / 132; // 1 / glideLength_
    bool saturationOn_ = false;
    double saturationK_ = 0.001;

    // Transcendental terms of the last design and what they were computed
    // from (NaN: not yet).
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct DesignCache
    {
        double frequencyHz = kNaN, rateHz = kNaN, sin = 0.0, cos = 1.0;
        double gainDb = kNaN, amplitude = 1.0;
        double bendK = kNaN, bendN = kNaN, bend = 0.0;
    };
    DesignCache cache_;

    // Running state
    BiquadRoots current_;
    int glideCounter_ = 0;
    // The last sample ran on the gliding roots (current_), not on active_:
    // the glide writes no coefficients back, active() forms them on demand.
    bool gliding_ = false;
    double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};

template <bool Saturate> inline double BiquadFilter::run(double x) noexcept
{
    if (type_ == FilterType::Off) return x;
    const int left = glideCounter_;
    if (left == 0 && !enabled_)
    {
        x1_ = x2_ = y1_ = y2_ = 0.0;
        return x;
    }
    double b0, b1, b2, a1, a2;
    if (left > 0)
    {
        // One glide step, written out: most angle-driven sections glide on
        // every sample, and a loop over the nine values costs more than the
        // arithmetic. Locals keep the coefficients in registers.
        glideCounter_ = left - 1;
        auto& r = current_.v;
        const auto& inc = increment_.v;
        const double z1re = r[BiquadRoots::kZero1Re] + inc[BiquadRoots::kZero1Re];
        const double z1im = r[BiquadRoots::kZero1Im] + inc[BiquadRoots::kZero1Im];
        const double z2re = r[BiquadRoots::kZero2Re] + inc[BiquadRoots::kZero2Re];
        const double z2im = r[BiquadRoots::kZero2Im] + inc[BiquadRoots::kZero2Im];
        const double p1re = r[BiquadRoots::kPole1Re] + inc[BiquadRoots::kPole1Re];
        const double p1im = r[BiquadRoots::kPole1Im] + inc[BiquadRoots::kPole1Im];
        const double p2re = r[BiquadRoots::kPole2Re] + inc[BiquadRoots::kPole2Re];
        const double p2im = r[BiquadRoots::kPole2Im] + inc[BiquadRoots::kPole2Im];
        const double g = r[BiquadRoots::kGain] + inc[BiquadRoots::kGain];
        r[BiquadRoots::kZero1Re] = z1re;
        r[BiquadRoots::kZero1Im] = z1im;
        r[BiquadRoots::kZero2Re] = z2re;
        r[BiquadRoots::kZero2Im] = z2im;
        r[BiquadRoots::kPole1Re] = p1re;
        r[BiquadRoots::kPole1Im] = p1im;
        r[BiquadRoots::kPole2Re] = p2re;
        r[BiquadRoots::kPole2Im] = p2im;
        r[BiquadRoots::kGain] = g;
        const BiquadCoefficients c =
            coefficientsOf(z1re, z1im, z2re, z2im, p1re, p1im, p2re, p2im, g);
        b0 = c.b0;
        b1 = c.b1;
        b2 = c.b2;
        a1 = c.a1;
        a2 = c.a2;
        gliding_ = true;
    }
    else
    {
        b0 = active_.b0;
        b1 = active_.b1;
        b2 = active_.b2;
        a1 = active_.a1;
        a2 = active_.a2;
    }
    // The history terms first: they are ready before x arrives, so a chain
    // of sections waits for one multiply and one add per section.
    const double x1 = x1_, x2 = x2_, y1 = y1_, y2 = y2_;
    double y = b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2 + b0 * x;
    y = flushTiny(y, kGlideGuard);
    if constexpr (Saturate)
    {
        if (saturationOn_) y = y / (std::fabs(y + saturationBias_) * saturationK_ + 1.0);
    }
    x2_ = x1;
    x1_ = x;
    y2_ = y1;
    y1_ = y;
    if (left == 1)
    {
        // The glide has arrived: run the exact design from the next sample
        // on, and drop the rounding the increments accumulated.
        current_ = target_;
        active_ = designed_;
        active_.a0 = 1.0;
        gliding_ = false;
    }
    return y;
}

inline BiquadCoefficients BiquadFilter::coefficientsOf(double z1re, double z1im, double z2re,
                                                       double z2im, double p1re, double p1im,
                                                       double p2re, double p2im, double g) noexcept
{
    BiquadCoefficients c;
    c.b0 = g;
    c.b1 = -(z1re + z2re) * g;
    c.b2 = (z1re * z2re - z1im * z2im) * g;
    c.a1 = -(p1re + p2re);
    c.a2 = p1re * p2re - p1im * p2im;
    return c;
}

inline BiquadCoefficients BiquadFilter::active() const noexcept
{
    if (!gliding_) return active_;
    const auto& r = current_.v;
    return coefficientsOf(
        r[BiquadRoots::kZero1Re], r[BiquadRoots::kZero1Im], r[BiquadRoots::kZero2Re],
        r[BiquadRoots::kZero2Im], r[BiquadRoots::kPole1Re], r[BiquadRoots::kPole1Im],
        r[BiquadRoots::kPole2Re], r[BiquadRoots::kPole2Im], r[BiquadRoots::kGain]);
}

inline double BiquadFilter::processPlain(double x) noexcept
{
    x = flushTiny(x, kSectionGuard);
    const BiquadCoefficients& c = designed_;
    double y = c.b0 * x + c.b1 * x1_ + c.b2 * x2_ - c.a1 * y1_ - c.a2 * y2_;
    y = flushTiny(y, kSectionGuard);
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}
