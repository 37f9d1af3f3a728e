#pragma once

#include "engine/BiquadFilter.h"

#include <array>
#include <limits>

// The 32-tap low-pass filters of the rate conversion, one per decimation
// factor; the same table serves decimation and interpolation.
inline constexpr int kFirTaps = 32;
extern const std::array<float, kFirTaps> kFirFactor2;
extern const std::array<float, kFirTaps> kFirFactor4;
extern const std::array<float, kFirTaps> kFirFactor8;

// Single precision of a sample. A value beyond the float range becomes ±inf
// (IEEE 754 conversion), so an overflow shows up as a non-finite output,
// which the engine answers with a full reset, instead of a huge finite state
// that would ring on for seconds.
inline float toFloat(double x) noexcept
{
    static_assert(std::numeric_limits<float>::is_iec559);
    return static_cast<float>(x);
}

// "LowCPU" runs the rotor section at half (or less) the rate "Brilliant" uses.
enum class CpuMode
{
    LowCpu,
    Brilliant
};

// Which internal rate the rotor section runs at for a host rate and CPU mode:
// the host rate divided by `factor`, with
// `fir` the filter that band-limits both conversions (null for factor 1).
struct RateChoice
{
    int factor;
    const float* fir;
};
RateChoice chooseRateConversion(double hostRateHz, CpuMode cpuMode) noexcept;

// Lowers the host rate by an integer factor before the rotor section and
// raises it again after: a polyphase-free FIR decimator (the filter runs only
// on the samples it keeps) and a zero-stuffing FIR interpolator with its
// anti-image low-pass pair. Buffers are fixed; nothing allocates.
// Single-threaded: the engine calls everything on the audio thread.
class RateConverter
{
  public:
    struct Frame
    {
        double left;
        double right;
    };

    RateConverter() noexcept;

    // Choose factor, filter and internal rate; the interpolation gain
    // follows the factor only when `setInterpGain` is true (the suspend
    // preparation keeps the previous gain until the next full reset).
    void configure(double hostRateHz, CpuMode cpuMode, bool setInterpGain) noexcept;
    // Output low-passes: the host rate first, so that the cutoff (just above
    // the internal Nyquist band) is not limited by a previous, lower rate.
    void prepareOutputFilters() noexcept;
    // Clears the FIR histories (index back to its start); the output
    // low-passes keep theirs.
    void clear() noexcept;
    void clearFilterHistory(HistoryClear which) noexcept;

    // Pushes one host sample; when the rotor section runs on this sample
    // (every factor-th one) returns true and the band-limited value in `out`.
    inline bool decimate(double a, double& out) noexcept;
    // One host sample of output: (left, right) is the rotor section's result
    // on the samples where it ran and 0 on the others.
    inline Frame interpolate(double left, double right) noexcept;
    // Restart the sample counter (the next host sample runs the rotors).
    void restartCounter() noexcept { counter_ = 0; }

    double hostRate() const noexcept { return hostRateHz_; }
    double internalRate() const noexcept { return internalRateHz_; }
    int factor() const noexcept { return factor_; }
    double interpGain() const noexcept { return interpGain_; }
    const float* fir() const noexcept { return fir_; }
    const BiquadFilter& outputLowPass() const noexcept { return lowPassL_; }

  private:
    static constexpr int kRingMask = kFirTaps - 1;

    // Settings
    double hostRateHz_ = 44100.0;
    // Derived
    double internalRateHz_ = 44100.0;
    int factor_ = 1;
    unsigned factorMask_ = 0;
    double interpGain_ = 1.0;
    const float* fir_ = nullptr;
    BiquadFilter lowPassL_;
    BiquadFilter lowPassR_;
    // Running state: rings written twice so a 32-tap dot product never wraps.
    std::array<float, 2 * kFirTaps> decimRing_{};
    std::array<float, 2 * kFirTaps> interpRingL_{};
    std::array<float, 2 * kFirTaps> interpRingR_{};
    int index_ = kRingMask;
    unsigned counter_ = 0; // unsigned: wraps instead of overflowing after hours
};

inline bool RateConverter::decimate(double a, double& out) noexcept
{
    index_ = (index_ - 1) & kRingMask;
    const float stored = toFloat(a);
    decimRing_[index_] = stored;
    decimRing_[index_ + kFirTaps] = stored;
    const bool runs = (counter_++ & factorMask_) == 0;
    if (!runs) return false;
    if (fir_ == nullptr)
    {
        out = a;
        return true;
    }
    double sum = 0.0;
    const float* x = &decimRing_[index_];
    for (int k = 0; k < kFirTaps; ++k)
        sum += static_cast<double>(fir_[k]) * x[k];
    out = sum;
    return true;
}

inline RateConverter::Frame RateConverter::interpolate(double left, double right) noexcept
{
    if (fir_ == nullptr) return {toFloat(left), toFloat(right)};
    const float l = toFloat(lowPassL_.processPlain(left) * interpGain_);
    const float r = toFloat(lowPassR_.processPlain(right) * interpGain_);
    interpRingL_[index_] = l;
    interpRingL_[index_ + kFirTaps] = l;
    interpRingR_[index_] = r;
    interpRingR_[index_ + kFirTaps] = r;
    float sumL = 0.0f;
    float sumR = 0.0f;
    const float* xl = &interpRingL_[index_];
    const float* xr = &interpRingR_[index_];
    for (int k = 0; k < kFirTaps; ++k)
    {
        sumL += fir_[k] * xl[k];
        sumR += fir_[k] * xr[k];
    }
    return {sumL, sumR};
}
