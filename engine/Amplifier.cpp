/*
 * Holds the amplifier's settings and derived coefficients. The setters check their input and store
 * targets, setHostRate derives the smoothing and DC-tracker coefficients, and snapToTargets and
 * clearDcState reset the running state. The per-sample work is inline in the header.
 */
#include "Amplifier.h"

#include "SampleRate.h"

#include <algorithm>

namespace
{
constexpr double kLevelSmoothingSec = 0.03;
constexpr double kDriveSmoothingSec = 0.1;
} // namespace

Amplifier::Amplifier() noexcept
{
    setHostRate(kFallbackSampleRateHz);
}

void Amplifier::setHostRate(double rateHz) noexcept
{
    hostRateHz_ = validSampleRate(rateHz);
    levelSmoothing_ = smoothingCoefficient(kLevelSmoothingSec, hostRateHz_);
    driveSmoothing_ = smoothingCoefficient(kDriveSmoothingSec, hostRateHz_);
    // The tracker's pole is 0.109^(2/(0.1·rate)): it falls to 0.109 of a
    // step in 50 ms.
    dcCoeff_ = 1.0 - std::pow(0.109, 2.0 / (0.1 * hostRateHz_));
}

void Amplifier::setInputGain(double gain) noexcept
{
    if (std::isfinite(gain)) inputGainTarget_ = gain;
}

void Amplifier::setDrive(double gain) noexcept
{
    if (std::isfinite(gain) && gain > 0.0) driveTarget_ = gain;
}

void Amplifier::setPostDriveGain(double gain) noexcept
{
    if (std::isfinite(gain)) postDriveGainTarget_ = gain;
}

void Amplifier::setType(AmpType type) noexcept
{
    type_ = type;
}

void Amplifier::snapToTargets() noexcept
{
    inputGain_ = inputGainTarget_;
    drive_ = driveTarget_;
    postDriveGain_ = postDriveGainTarget_;
}

void Amplifier::clearDcState(HistoryClear which) noexcept
{
    // A partial clear still resets a tracker that has become non-finite, so a NaN cannot persist
    // in the tube stage's output.
    if (which == HistoryClear::All || !std::isfinite(dcState_)) dcState_ = 0.0;
}
