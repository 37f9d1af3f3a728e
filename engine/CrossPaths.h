#pragma once

#include "engine/OnePole.h"

#include <array>

class HornRotor;
class DrumRotor;

// The sound that reaches a microphone from the other compartments: the drum
// heard at the horn microphones, the horn heard at the drum microphone and at
// the horn microphones, and the bass-reflex port heard at both. Each source
// is written into a ring at the internal rate and read back through a
// smoothed delay and level derived from the rotor geometry.
//
// Audio thread only (or construction). The rings are sized for the longest
// path at the highest internal rate, so nothing here allocates.
class CrossPaths
{
  public:
    // The rings cover the longest cross path at the highest internal rate: a
    // microphone at 1.65 m with the smallest AM radius (0.125 m) lies 13.2
    // radii out, sqrt(13.2² + 0.77²)·rate·K samples back, about 4950 samples
    // at 125 kHz (1 MHz host rate, factor 8).
    static constexpr int kRingSize = 8192;
    // The horn rotor sits this high above the drum; each source model hears
    // its own rotor from this distance, straight ahead.
    static constexpr double kStoreyM = 0.77;

    // What the microphones receive in one internal sample.
    struct Taps
    {
        double toHorn; // both horn microphones
        double toDrum; // the drum microphone
    };

    CrossPaths() noexcept;

    // ---- Set-up (block start or update work) ----

    // The settings "Drum->Tube feedback", "Horn->Drum feedback", "BR to Tube
    // Mic Gain", "BR to Drum Mic Gain" as smoothing targets.
    void setGainTargets(double drumToHorn, double hornToDrum, double portToHorn,
                        double portToDrum) noexcept;
    // Source smoothing poles for the internal rate.
    void setInternalRate(double hz) noexcept;
    // The AM radius the horn source was last built with.
    void setHornSourceAmRadius(double metres) noexcept { hornSourceAmRadius_ = metres; }
    // Delays and levels from the microphone positions and the sources'
    // attenuation (targets; the smoothing carries them over).
    void updateGeometry(const HornRotor& hornMic1, const HornRotor& hornSource,
                        const DrumRotor& drumMic, const DrumRotor& drumSource,
                        double internalRate) noexcept;
    // Every smoothed value jumps to its target.
    void snapToTargets() noexcept { value_ = target_; }
    // Silence in the rings, the write position back to the start.
    void clearRings() noexcept;
    // The sources' smoothing starts from silence.
    void resetSources() noexcept { drumState_ = hornState_ = 0.0; }

    // ---- Per sample ----

    // One smoothing step of every delay, level and gain (host rate).
    void smooth(double coeff) noexcept
    {
        for (int k = 0; k < kCount; ++k)
            value_[k] = smoothTowards(value_[k], target_[k], coeff);
    }
    // What the microphones hear now (internal rate, before write()).
    Taps read() const noexcept;
    // The sources of this internal sample: the drum and horn source rotors'
    // outputs and the port's; then the write position moves on.
    void write(double drumSource, double hornSource, double port) noexcept;

  private:
    static constexpr int kRingMask = kRingSize - 1;
    using Ring = std::array<double, kRingSize>;

    // Smoothed quantities.
    enum Index : int
    {
        kDrumToHornGain,
        kHornToDrumGain,
        kPortToHornGain,
        kPortToDrumGain,
        kDelayDrumToHorn,
        kDelayPortToHorn,
        kDelayHornToDrum,
        kDelayPortToDrum,
        kDelayHornToHorn,
        kLevelDrumToHorn,
        kLevelPortToHorn,
        kLevelHornToDrum,
        kLevelPortToDrum,
        kLevelHornToHorn,
        kCount
    };

    // Linear interpolation `delay` samples behind the write position.
    double tap(const Ring& ring, double delay) const noexcept;

    std::array<double, kCount> target_{};
    std::array<double, kCount> value_{};
    double drumCoeff_ = 0.0;
    double hornCoeff_ = 0.0;
    double drumState_ = 0.0;
    double hornState_ = 0.0;
    double hornSourceAmRadius_ = 0.2;
    Ring drum_{};
    Ring horn_{};
    Ring port_{};
    int write_ = 0;
};

inline double CrossPaths::tap(const Ring& ring, double delay) const noexcept
{
    double position = write_ - delay;
    if (position < 0.0) position += kRingSize;
    const int i = static_cast<int>(position);
    const double t = position - i;
    const double x0 = ring[i & kRingMask];
    const double x1 = ring[(i + 1) & kRingMask];
    return x0 + (x1 - x0) * t;
}

inline CrossPaths::Taps CrossPaths::read() const noexcept
{
    // Levels of the paths relative to their sources.
    constexpr double kPortTapGain = 4.0;
    constexpr double kHornToDrumTapGain = 0.25;
    constexpr double kHornToHornTapGain = 0.1575;
    const auto& v = value_;
    const double drumToHorn =
        tap(drum_, v[kDelayDrumToHorn]) * v[kLevelDrumToHorn] * v[kDrumToHornGain];
    const double portToHorn =
        tap(port_, v[kDelayPortToHorn]) * v[kPortToHornGain] * v[kLevelPortToHorn] * kPortTapGain;
    const double hornToDrum = tap(horn_, v[kDelayHornToDrum]) * v[kLevelHornToDrum] *
                              v[kHornToDrumGain] * kHornToDrumTapGain;
    const double portToDrum =
        tap(port_, v[kDelayPortToDrum]) * v[kPortToDrumGain] * v[kLevelPortToDrum] * kPortTapGain;
    const double hornToHorn =
        tap(horn_, v[kDelayHornToHorn]) * v[kLevelHornToHorn] * kHornToHornTapGain;
    return {drumToHorn + portToHorn + hornToHorn, hornToDrum + portToDrum};
}

inline void CrossPaths::write(double drumSource, double hornSource, double port) noexcept
{
    // The sources are heard from outside their compartments: louder, and
    // dulled by a one-pole low-pass.
    constexpr double kSourceGain = 4.0;
    drumState_ = onePoleLowPass(drumState_, kSourceGain * drumSource, drumCoeff_);
    hornState_ = onePoleLowPass(hornState_, kSourceGain * hornSource, hornCoeff_);
    drum_[write_] = drumState_;
    horn_[write_] = hornState_;
    port_[write_] = port;
    write_ = (write_ + 1) & kRingMask;
}
