#pragma once

#include "OnePole.h"

#include <cmath>

// Sense of rotation: the horn angle decreases, the drum angle increases.
enum class RotorSense : int
{
    Horn = -1,
    Drum = 1,
};

// The motor of one rotor: a target speed from the speed selector (slow,
// fast, or a lever blend), a brake, and inertia towards the target with
// separate acceleration and deceleration times. Produces, per rotor sample,
// the angular increment and the phase the acoustic model uses.
// Single-threaded: the engine calls the setters and step() on the audio thread.
class RotorMotor
{
  public:
    // Speed-selector state.
    enum Mode : int
    {
        kNotSet = -1, // speeds stored, no target chosen yet
        kBraked = 0,
        kSlow = 1,
        kFast = 2,
        kBlend = 3,
    };

    // Rate 44100 Hz, factor 1, everything else zero, mode kNotSet.
    explicit RotorMotor(RotorSense sense) noexcept;

    // Revolutions per second. Non-finite values are ignored (the motor keeps
    // turning as before).
    void setSlowSpeed(double revPerSec) noexcept;
    void setFastSpeed(double revPerSec) noexcept;
    // 1 = slow, 0 = fast, in between blends; ignored while braked.
    void setLever(double lever) noexcept;
    // >= 0.5 brakes (target 0 with the deceleration time); releasing
    // re-applies the stored lever.
    void setBrake(double brake) noexcept;
    // After timeSec at a constant target, 1/9 of the speed difference remains.
    void setAccelTime(double timeSec) noexcept;
    void setDecelTime(double timeSec) noexcept;
    // 0 normally, 0.5 when the cabinet is flipped.
    void setPhaseOffset(double turns) noexcept;

    // Rotor processing rate (host rate / decimation factor) and the factor
    // (1, 2, 4 or 8; anything else counts as 1). A rate outside the valid
    // range (non-finite, below 1 kHz, above 1 MHz) is replaced by 44100.
    // The angle restarts at 0 and the speed jumps to its target: no inertia
    // across a rate change.
    void setRotorRate(double rateHz, int factor) noexcept;

    // One rotor sample; returns the phase (from the angle before this step).
    inline double step() noexcept { return advance<true>(); }
    // The same without the guard on the increment (the simple rotor models).
    inline double stepUnguarded() noexcept { return advance<false>(); }

    double rate() const noexcept { return rateHz_; }
    double invRate() const noexcept { return invRate_; }
    int factor() const noexcept { return factor_; }
    // Angle-driven filters are redesigned every 16 host samples whatever the
    // decimation: test (sampleCounter & filterUpdateMask()) == 0.
    unsigned filterUpdateMask() const noexcept { return filterUpdateMask_; }
    RotorSense sense() const noexcept { return sense_; }
    Mode mode() const noexcept { return mode_; }
    double slowSpeed() const noexcept { return slowSpeedHz_; }
    double fastSpeed() const noexcept { return fastSpeedHz_; }
    double lever() const noexcept { return lever_; }
    double brake() const noexcept { return brake_; }
    double accelTime() const noexcept { return accelTimeSec_; }
    double decelTime() const noexcept { return decelTimeSec_; }
    double accelCoeff() const noexcept { return accelCoeff_; }
    double decelCoeff() const noexcept { return decelCoeff_; }
    double phaseOffset() const noexcept { return phaseOffset_; }
    double targetSpeed() const noexcept { return targetSpeedHz_; }
    double targetIncrement() const noexcept { return targetIncrement_; }
    // Current speed in turns per rotor sample (always >= 0).
    double increment() const noexcept { return increment_; }
    // Current speed in revolutions per second.
    double speed() const noexcept { return increment_ * rateHz_; }
    // Angle in turns, in [0, 1).
    double angle() const noexcept { return angle_; }
    // Angle + phase offset as of the last step, in [0, 1).
    double phase() const noexcept { return phase_; }

  private:
    void retarget(double revPerSec) noexcept;
    void applyLever() noexcept;
    double inertiaCoefficient(double timeSec) const noexcept;
    template <bool Guard> inline double advance() noexcept;

    // Into [0, 1) from either side; a tiny negative value would round to 1.
    static double wrapTurn(double x) noexcept
    {
        const double r = x - std::floor(x);
        return r < 1.0 ? r : 0.0;
    }

    // Settings
    RotorSense sense_;
    double slowSpeedHz_ = 0.0;
    double fastSpeedHz_ = 0.0;
    double lever_ = 1.0;
    double brake_ = 0.0;
    double accelTimeSec_ = 0.0;
    double decelTimeSec_ = 0.0;
    double phaseOffset_ = 0.0;

    // Derived
    double rateHz_ = 44100.0;
    double invRate_ = 1.0 / 44100.0;
    int factor_ = 1;
    unsigned filterUpdateMask_ = 15;
    Mode mode_ = kNotSet;
    double blend_ = 0.0;
    double targetSpeedHz_ = 0.0;
    double targetIncrement_ = 0.0;
    double accelCoeff_ = 0.0;
    double decelCoeff_ = 0.0;

    // Running state
    double increment_ = 0.0;
    double angle_ = 0.0;
    double phase_ = 0.0;
};

template <bool Guard> inline double RotorMotor::advance() noexcept
{
    // Speeding up (or at target) uses the acceleration time, slowing down
    // (braking included) the deceleration time.
    const double coeff = (increment_ - targetIncrement_ <= 0.0) ? accelCoeff_ : decelCoeff_;
    increment_ = targetIncrement_ * (1.0 - coeff) + increment_ * coeff;
    if constexpr (Guard) increment_ = flushTiny(increment_, kSmootherGuard);
    phase_ = wrapTurn(angle_ + phaseOffset_);
    angle_ = wrapTurn(angle_ + static_cast<int>(sense_) * increment_);
    return phase_;
}
