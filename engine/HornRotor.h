#pragma once

#include "engine/BiquadFilter.h"
#include "engine/MultiFilter.h"
#include "engine/RotorCore.h"
#include "engine/RotorTables.h"

#include <array>
#include <vector>

// Gains of the horn's rays, written directly by the engine.
struct HornRayGains
{
    double front = 0.0;     // "Horn Ray 1 (front)"
    double backSides = 0.0; // "Horn Ray 2 (back/sides)"
    double backRight = 0.0; // "Horn Ray 3 (back-right)"
    double backLeft = 0.0;  // "Horn Ray 4 (back-left)"
    double lbr = 0.0;       // "Horn Ray 5 (LBR)"
    double rbl = 0.0;       // "Horn Ray 6 (RBL)"
    double misc = 0.0;      // "Horn Rays 7-10 (misc)"
    double zAxis = 0.0;     // "Horn Z-axis rays"
    double staticRay = 0.0; // "Horn Static Ray"
};

// The spinning treble horn in its cabinet, as one microphone hears it. The
// mouth turns on a circle; sound reaches the microphone along a direct ray and
// along rays mirrored in the cabinet walls. For every ray the model looks up
// where the mouth was when the sound now arriving left it, and derives the
// path length (Doppler), the level (distance attenuation) and the
// directivity colour. Floor and ceiling add two short delayed copies of the
// ray sum, a static ray adds what leaks through the cabinet, and a bank of
// narrow peaks gives the horn its body.
//
// The full model serves a horn microphone and feeds its motor-noise player;
// the simple model (direct ray, first back reflections, static ray and a
// one-pole colour per ray) is the horn as heard from the drum compartment.
//
// Single-threaded: every operation runs on the audio thread (or before the
// engine processes audio); the engine owns the hand-off from the parameter
// thread. Geometry, flip, rate, rebuild and reset are heavy and meant to run
// only while the engine output is faded out. Nothing here allocates after
// construction.
class HornRotor : public RotorCore<HornRotor, 12, 5>
{
  public:
    // noiseKind picks the motor loop of a full model's noise player (the two
    // horn microphones use different loops); simple models have no player.
    explicit HornRotor(RotorModel model, MotorNoise::Kind noiseKind = MotorNoise::Kind::HornLeft);

    // Rays by image source: the direct ray, the back wall, the back wall
    // with one side wall each, three walls each, one side wall each (the
    // microphone sees at most one of those two), and four deeper images
    // that depend on the region the microphone stands in.
    static constexpr int kFrontRay = 0;
    static constexpr int kBackRay = 1;
    static constexpr int kBackSideRayA = 2;
    static constexpr int kBackSideRayB = 3;
    static constexpr int kThreeWallRayA = 4;
    static constexpr int kThreeWallRayB = 5;
    static constexpr int kSideWallRayA = 6;
    static constexpr int kSideWallRayB = 7;
    static constexpr int kDeepRays = 8; // 8..11

    // ---- Geometry (stored; heard after the next updateGeometry) ----
    void setOpenBackMode(int mode) noexcept { openBackMode_ = mode; } // only non-zero matters

    // ---- Cheap settings (heard at the next sample or filter update) ----
    void setAmplitudeFloor(double level) noexcept // "Horn Amplitude Clip"
    {
        amplitudeFloor_ = rotor::finiteOr(level, amplitudeFloor_);
    }
    HornRayGains& rayGains() noexcept { return gains_; }
    const HornRayGains& rayGains() const noexcept { return gains_; }

    // ---- Heavy work (inside the engine's update fade) ----
    // Microphone position, walls in view, image sources, attenuation table,
    // level scale and output gain from the stored settings.
    void updateGeometry() noexcept;
    // Every filter to the rotor rate and gliding, the colour filters to
    // their start values, the body cascades reloaded and cleared, ray
    // low-passes cleared, the noise player to the rate and distance.
    void rebuildFilters() noexcept;
    // Silence every ring, ray state and cascade, filters at their targets
    // (their histories go on), noise player restarted.
    void resetState() noexcept;
    // Angle, reflection and body filter histories.
    void clearFilterHistory(HistoryClear which) noexcept;

    // One rotor sample.
    double process(double x) noexcept
    {
        return model_ == RotorModel::Full ? processFull(x) : processSimple(x);
    }

    // ---- Read-back (engine and tests) ----
    double outputGain() const noexcept { return outputGain_; }
    double openBackFactor() const noexcept { return openBackFactor_; }
    double zDelay1() const noexcept { return zDelay1_; }
    double zDelay2() const noexcept { return zDelay2_; }

  private:
    friend class RotorCore<HornRotor, 12, 5>;
    static constexpr int kBodyCascadesFull = 7;
    static constexpr int kBodyCascadesSimple = 2;
    static constexpr unsigned kZRingSize = 512;
    static constexpr unsigned kZRingMask = kZRingSize - 1;
    // The player reads its rotation noise against the horn's sense.
    static constexpr bool kNoiseAgainstRotation = true;

    static const auto& simpleLowPassHz() noexcept { return kSimpleHornLowPassHz; }
    // Where the mouth was for ray j, and the colour it gives the ray.
    RaySample lookRay(int j, unsigned w) const noexcept
    {
        const MouthView mouth = mouthAlong(j, w);
        // Directivity runs against the horn's sense of rotation.
        const double colour = 1.0 - frac(mouth.angle * rotor::kInvTwoPi + 0.25);
        return {mouth.projection, colour};
    }
    // The same for the ray lanes.
    ray_lanes::Kind laneKind() const noexcept
    {
        return {true, false, 0.0, model_ == RotorModel::Full, amplitudeFloor_};
    }
    // The distance law, floored by the amplitude clip in the full model.
    double rayLevel(int j, double projection) const noexcept
    {
        const double level = RotorCore::rayLevel(j, projection);
        return model_ == RotorModel::Full ? std::max(level, amplitudeFloor_) : level;
    }
    inline void redesignRay(int j, double colour) noexcept;
    inline double filterRay(int j, const RayFeed& feed, double orderGain) noexcept;
    inline double staticLevel() const noexcept;
    inline double staticRay(double increment, bool updateFilters) noexcept;
    inline double zTap(double delaySamples) const noexcept;
    double processFull(double x) noexcept;
    double processSimple(double x) noexcept;
    void buildBody() noexcept;
    void loadBody() noexcept;
    void updateRateCoefficients() noexcept;

    // Settings
    double amplitudeFloor_ = 0.0;
    int openBackMode_ = 0;
    HornRayGains gains_;

    // Derived
    double outputGain_ = 1.0;
    double openBackFactor_ = 1.0;
    double zDelay1_ = 0.0;
    double zDelay2_ = 0.0;

    // Filters: directivity (Peak) and reflection colour (HighShelf) per ray
    // in the full model; the body sections and their cascades.
    std::array<BiquadFilter, kRays> angleFilters_{};
    std::array<BiquadFilter, kRays> reflectionFilters_{};
    std::vector<BiquadFilter> body_;
    std::vector<MultiFilter> bodyCascades_;

    // Running state
    std::vector<double> zRing_; // ray sums for the floor and ceiling taps
    unsigned zIndex_ = 0;
};
