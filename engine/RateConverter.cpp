#include "RateConverter.h"

#include "SampleRate.h"

namespace
{
// Host-rate bands of the rate table: below 50 kHz, below 100 kHz, below 200
// kHz, and above. "Brilliant" keeps the rotor section at 44.1/48 kHz or
// just under 50 kHz; "LowCPU" runs it at half that.
constexpr double kBand1Hz = 50000.0;
constexpr double kBand2Hz = 100000.0;
constexpr double kBand3Hz = 200000.0;

// Anti-image low-pass after zero stuffing: cutoff just above the internal
// rate (the formula's 20 Hz at 44.1 kHz scales with the host rate),
// Butterworth Q.
constexpr double kImageCutoffMarginPerHostHz = 0.00045351473922902497; // 20 / 44100
constexpr double kImageQ = 0.707;

const float* firFor(int factor) noexcept
{
    switch (factor)
    {
    case 2:
        return kFirFactor2.data();
    case 4:
        return kFirFactor4.data();
    case 8:
        return kFirFactor8.data();
    default:
        return nullptr;
    }
}
} // namespace

RateChoice chooseRateConversion(double hostRateHz, CpuMode cpuMode) noexcept
{
    const bool lowCpu = cpuMode == CpuMode::LowCpu;
    int factor;
    if (hostRateHz < kBand1Hz)
        factor = lowCpu ? 2 : 1;
    else if (hostRateHz < kBand2Hz)
        factor = lowCpu ? 4 : 2;
    else if (hostRateHz < kBand3Hz)
        factor = lowCpu ? 8 : 4;
    else
        factor = 8; // both modes: the internal rate never depends on history
    return {factor, firFor(factor)};
}

RateConverter::RateConverter() noexcept
    : lowPassL_(kFallbackSampleRateHz, FilterType::LowPass2, kFallbackSampleRateHz * 0.499, kImageQ,
                0.0),
      lowPassR_(kFallbackSampleRateHz, FilterType::LowPass2, kFallbackSampleRateHz * 0.499, kImageQ,
                0.0)
{
    lowPassL_.setEnabled(true);
    lowPassR_.setEnabled(true);
}

void RateConverter::configure(double hostRateHz, CpuMode cpuMode, bool setInterpGain) noexcept
{
    hostRateHz_ = validSampleRate(hostRateHz);
    const RateChoice choice = chooseRateConversion(hostRateHz_, cpuMode);
    factor_ = choice.factor;
    factorMask_ = static_cast<unsigned>(factor_ - 1);
    fir_ = choice.fir;
    internalRateHz_ = hostRateHz_ / factor_;
    if (setInterpGain) interpGain_ = factor_;
}

void RateConverter::prepareOutputFilters() noexcept
{
    for (BiquadFilter* f : {&lowPassL_, &lowPassR_})
    {
        f->setSampleRate(hostRateHz_);
        if (internalRateHz_ < hostRateHz_)
            f->setFrequency(internalRateHz_ + hostRateHz_ * kImageCutoffMarginPerHostHz);
        f->jumpToTarget();
    }
}

void RateConverter::clear() noexcept
{
    decimRing_.fill(0.0f);
    interpRingL_.fill(0.0f);
    interpRingR_.fill(0.0f);
    index_ = kRingMask;
}

void RateConverter::clearFilterHistory(HistoryClear which) noexcept
{
    lowPassL_.clearHistory(which);
    lowPassR_.clearHistory(which);
}
