#pragma once

#include "HistoryClear.h"
#include "OnePole.h"

#include <cmath>

// The amplifier in front of the rotors, at the host rate on the mono sum:
// input level, a "Thru", "Tube" or "Solid" stage with drive, and a level
// after the drive. The equaliser follows it (Equaliser).
// Single-threaded: the engine calls setters and process on the audio thread.
enum class AmpType
{
    Thru,
    Tube,
    Solid
};

class Amplifier
{
  public:
    // 44100 Hz, "Tube", every gain 1 (0 dB), smoothed values at their targets.
    Amplifier() noexcept;

    // Smoothing (30 ms for the levels, 100 ms for the drive) and DC-tracker
    // coefficients for this host rate (invalid rates count as 44100).
    void setHostRate(double rateHz) noexcept;
    // Linear gains; non-finite values are ignored, the drive must be > 0 (it
    // divides the output, so the level hardly depends on it).
    void setInputGain(double gain) noexcept;
    void setDrive(double gain) noexcept;
    void setPostDriveGain(double gain) noexcept;
    void setType(AmpType type) noexcept;

    // Every smoothed value jumps to its target.
    void snapToTargets() noexcept;
    // Clears the tube stage's DC tracker (always, or only when it is not
    // finite: a full reset keeps it, the suspend preparation clears it).
    void clearDcState(HistoryClear which) noexcept;

    // One smoothing step of the three levels; once per host sample, before
    // monoInput and amplify.
    inline void advance() noexcept;
    // Mono sum of a stereo frame times the smoothed input gain.
    inline double monoInput(double inL, double inR) const noexcept;
    // Drive stage and post-drive level of the mono sample m (the equaliser's input).
    inline double amplify(double m) noexcept;

    // Tube transfer curve: asymmetric, tubeCurve(0) = -0.42.
    static inline double tubeCurve(double x) noexcept;

    AmpType type() const noexcept { return type_; }
    double inputGain() const noexcept { return inputGain_; }
    double drive() const noexcept { return drive_; }
    double postDriveGain() const noexcept { return postDriveGain_; }
    double dcState() const noexcept { return dcState_; }
    double dcCoeff() const noexcept { return dcCoeff_; }

  private:
    // Settings
    double hostRateHz_ = 44100.0;
    AmpType type_ = AmpType::Tube;
    double inputGainTarget_ = 1.0;
    double driveTarget_ = 1.0;
    double postDriveGainTarget_ = 1.0;

    // Derived
    double levelSmoothing_ = 0.0; // 30 ms
    double driveSmoothing_ = 0.0; // 100 ms
    double dcCoeff_ = 0.0;

    // Running state
    double inputGain_ = 1.0;
    double drive_ = 1.0;
    double postDriveGain_ = 1.0;
    double dcState_ = 0.0;
};

inline void Amplifier::advance() noexcept
{
    inputGain_ = smoothTowards(inputGain_, inputGainTarget_, levelSmoothing_);
    drive_ = smoothTowards(drive_, driveTarget_, driveSmoothing_);
    postDriveGain_ = smoothTowards(postDriveGain_, postDriveGainTarget_, levelSmoothing_);
}

inline double Amplifier::monoInput(double inL, double inR) const noexcept
{
    const double mono = flushTiny((inL + inR) * 0.5, kSmootherGuard);
    return flushTiny(mono * inputGain_, kSmootherGuard);
}

inline double Amplifier::tubeCurve(double x) noexcept
{
    // Softer compression of the positive half than of the negative one, then
    // a cubic soft clip; the offset makes the curve asymmetric (even harmonics).
    const double u = x >= 0.0 ? 0.55 * x / (0.5 * x + 1.0) : 0.55 * 2.0 * x / (2.0 - 0.25 * x);
    return (1.5 * u - 0.5 * u * u * u - 0.3) * 1.4;
}

inline double Amplifier::amplify(double m) noexcept
{
    // Below this level the drive stages pass the signal as it is, so silence
    // carries no offset of the curves.
    constexpr double kSilence = 1e-8;
    const double g = drive_;
    switch (type_)
    {
    case AmpType::Tube:
    {
        constexpr double kTubeInputScale = 1.18;
        const double y = tubeCurve(g * m * kTubeInputScale);
        // The inverted second pass cancels most of the first pass's offset;
        // the tracker removes the rest.
        const double v = -tubeCurve(-y);
        dcState_ = flushTiny((v - dcState_) * dcCoeff_ + dcState_, kSmootherGuard);
        if (std::fabs(m) >= kSilence) m = (v - dcState_) / g;
        break;
    }
    case AmpType::Solid:
    {
        constexpr double kSolidInputScale = 1.34349;
        double t = g * m * kSolidInputScale;
        t = (std::fabs(t + 1.0) - std::fabs(t - 1.0)) * 0.5; // hard limit to ±1
        if (std::fabs(m) >= kSilence) m = (1.5 * t - 0.5 * t * t * t) * 0.5 / g;
        break;
    }
    case AmpType::Thru:
        break;
    }
    return m * postDriveGain_;
}
