/*
 * Keeps a rotor's target speed in step with its settings. The speed, lever and brake setters pick
 * a mode and call retarget, which stores the target in revolutions per second and as turns per
 * rotor sample. The inertia coefficients and the increment depend on the rate, so setRotorRate
 * recomputes them from the stored times.
 */
#include "RotorMotor.h"

#include "SampleRate.h"

namespace
{
// 1/ln 9: with this factor in the exponent, after timeSec seconds one ninth of
// a speed step remains (8/9 of the change is covered).
constexpr double kInvLn9 = 0.45511961331;
// A brake value at or above this stops the motor; below it, the lever decides.
constexpr double kBrakeThreshold = 0.5;
// Angle-driven filters are redesigned every 16 host samples.
constexpr int kFilterUpdateHostSamples = 16;
} // namespace

RotorMotor::RotorMotor(RotorSense sense) noexcept : sense_(sense) {}

// advance() moves the increment towards targetIncrement_, so each change of target goes through
// here to keep the two forms in step.
void RotorMotor::retarget(double revPerSec) noexcept
{
    targetSpeedHz_ = revPerSec;
    targetIncrement_ = targetSpeedHz_ * invRate_;
}

void RotorMotor::setSlowSpeed(double revPerSec) noexcept
{
    if (!std::isfinite(revPerSec)) return;
    slowSpeedHz_ = revPerSec;
    // In kBraked or kNotSet only the stored speed changes; the next lever setting or brake release
    // picks it up.
    if (mode_ == kSlow)
        retarget(slowSpeedHz_);
    else if (mode_ == kBlend)
        retarget(slowSpeedHz_ + (fastSpeedHz_ - slowSpeedHz_) * blend_);
}

void RotorMotor::setFastSpeed(double revPerSec) noexcept
{
    if (!std::isfinite(revPerSec)) return;
    fastSpeedHz_ = revPerSec;
    if (mode_ == kFast)
        retarget(fastSpeedHz_);
    else if (mode_ == kBlend)
        retarget(slowSpeedHz_ + (fastSpeedHz_ - slowSpeedHz_) * blend_);
}

void RotorMotor::applyLever() noexcept
{
    // Exact comparisons: only precisely 1 or 0 selects a pure mode, and any other value, even
    // outside [0, 1], blends. Example: slow 1, fast 7, lever 0.25 gives blend 0.75 and target 1 +
    // 6 × 0.75 = 5.5.
    if (lever_ == 1.0)
    {
        mode_ = kSlow;
        retarget(slowSpeedHz_);
    }
    else if (lever_ == 0.0)
    {
        mode_ = kFast;
        retarget(fastSpeedHz_);
    }
    else
    {
        mode_ = kBlend;
        blend_ = 1.0 - lever_;
        retarget(slowSpeedHz_ + (fastSpeedHz_ - slowSpeedHz_) * blend_);
    }
}

void RotorMotor::setLever(double lever) noexcept
{
    if (!std::isfinite(lever)) return;
    lever_ = lever;
    if (brake_ >= kBrakeThreshold) return;
    applyLever();
}

void RotorMotor::setBrake(double brake) noexcept
{
    if (!std::isfinite(brake)) return;
    brake_ = brake;
    if (brake_ >= kBrakeThreshold)
    {
        mode_ = kBraked;
        retarget(0.0);
    }
    else
    {
        applyLever();
    }
}

double RotorMotor::inertiaCoefficient(double timeSec) const noexcept
{
    // A zero, negative or non-finite time means no inertia (coefficient 0),
    // never a growing speed.
    if (!(timeSec > 0.0) || !std::isfinite(timeSec)) return 0.0;
    // This per-sample factor, raised to the power timeSec × rateHz_ samples, gives exp(−ln 9) =
    // 1/9.
    return std::exp(-1.0 / (timeSec * rateHz_ * kInvLn9));
}

void RotorMotor::setAccelTime(double timeSec) noexcept
{
    accelTimeSec_ = timeSec;
    accelCoeff_ = inertiaCoefficient(timeSec);
}

void RotorMotor::setDecelTime(double timeSec) noexcept
{
    decelTimeSec_ = timeSec;
    decelCoeff_ = inertiaCoefficient(timeSec);
}

void RotorMotor::setPhaseOffset(double turns) noexcept
{
    if (std::isfinite(turns)) phaseOffset_ = turns;
}

void RotorMotor::setRotorRate(double rateHz, int factor) noexcept
{
    rateHz_ = validSampleRate(rateHz);
    invRate_ = 1.0 / rateHz_;
    factor_ = (factor == 1 || factor == 2 || factor == 4 || factor == 8) ? factor : 1;
    // With factor 4 the mask is 16 / 4 − 1 = 3, so the test passes every fourth rotor sample,
    // which is every 16 host samples.
    filterUpdateMask_ = static_cast<unsigned>(kFilterUpdateHostSamples / factor_ - 1);
    angle_ = 0.0;
    retarget(targetSpeedHz_);
    increment_ = targetIncrement_;
    // Both coefficients depend on rateHz_, so they are redesigned from the stored times.
    accelCoeff_ = inertiaCoefficient(accelTimeSec_);
    decelCoeff_ = inertiaCoefficient(decelTimeSec_);
}
