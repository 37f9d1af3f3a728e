#pragma once

#include "engine/BiquadFilter.h"
#include "engine/MultiFilter.h"
#include "engine/RotorCore.h"
#include "engine/RotorTables.h"

#include <array>

// Gains of the drum's rays, written directly by the engine.
struct DrumRayGains
{
    double front = 0.0;     // "Drum Ray 1 (front)"
    double backSides = 0.0; // "Drum Ray 2 (back/sides)"
    double ray3 = 0.0;      // "Drum Ray 3 (back-left)"
    double ray4 = 0.0;      // "Drum Ray 4 (back-right)"
    double staticRay = 0.0; // "Drum Static Ray"
    double lowStatic = 0.0; // "Drum LP Static Gain"
};

// The rotating bass drum (baffle) in its cabinet, as one microphone hears
// it: the bass loudspeaker fires into a drum whose opening turns, and the
// same geometry as the horn's (emission-time rotor phase, Doppler delay,
// distance attenuation, colour by angle) applies with fewer rays. The body
// filters shape the signal before the delay line, a low-pass colours each
// ray, and a splitter keeps the lowest frequencies out of the rotating
// paths: they reach the engine through lowOutput() instead.
//
// The full model serves the drum microphone and feeds its motor-noise
// player; the simple model is the drum as heard from the horn compartment.
//
// Single-threaded, like HornRotor: audio thread only, heavy operations
// inside the engine's update fade, no allocation after construction.
class DrumRotor : public RotorCore<DrumRotor, 6, 2>
{
  public:
    explicit DrumRotor(RotorModel model);

    // Rays by image source: the direct ray, one side wall each (the
    // microphone sees at most one of those two), the back wall, and the
    // back wall with one side wall each.
    static constexpr int kFrontRay = 0;
    static constexpr int kSideWallRayA = 1;
    static constexpr int kSideWallRayB = 2;
    static constexpr int kBackRay = 3;
    static constexpr int kBackSideRayA = 4;
    static constexpr int kBackSideRayB = 5;

    // ---- Cheap settings ----
    void setSplitterFrequency(double hz) noexcept;
    // The drum body compresses inside its recursion for any amount above 0.
    void setFilterSaturation(double amount) noexcept;
    DrumRayGains& rayGains() noexcept { return gains_; }
    const DrumRayGains& rayGains() const noexcept { return gains_; }

    // ---- Heavy work (inside the engine's update fade) ----
    void updateGeometry() noexcept;
    void rebuildFilters() noexcept;
    // Rings, low-pass and splitter states and the cascade silenced, filters
    // at their targets (their histories go on), noise player restarted.
    void resetState() noexcept;
    // Colour and body filter histories.
    void clearFilterHistory(HistoryClear which) noexcept;

    // One rotor sample: the main drum output. The full model also leaves the
    // static ray's low band in lowOutput().
    double process(double x) noexcept
    {
        return model_ == RotorModel::Full ? processFull(x) : processSimple(x);
    }
    double lowOutput() const noexcept { return lowOutput_; }

    // ---- Read-back (engine and tests) ----
    double splitterFrequency() const noexcept { return splitterHz_; }

  private:
    friend class RotorCore<DrumRotor, 6, 2>;
    // The drum's projection toward the microphone stops here: the opening
    // cannot come closer than 0.7 of the FM radius.
    static constexpr double kMinProjection = -0.7;
    // The player reads its rotation noise in the drum's own sense.
    static constexpr bool kNoiseAgainstRotation = false;

    static const auto& simpleLowPassHz() noexcept { return kSimpleDrumLowPassHz; }
    // Where the mouth was for ray j, and the colour it gives the ray.
    RaySample lookRay(int j, unsigned w) const noexcept
    {
        const MouthView mouth = mouthAlong(j, w);
        // The drum sweeps its colour table in its own sense (not mirrored).
        const double colour = frac(mouth.angle * rotor::kInvTwoPi + 0.25);
        if (model_ == RotorModel::Full) return {std::max(mouth.projection, kMinProjection), colour};
        return {mouth.projection, colour};
    }
    // The same for the ray lanes.
    ray_lanes::Kind laneKind() const noexcept
    {
        return {false, model_ == RotorModel::Full, kMinProjection, false, 0.0};
    }
    inline void redesignRay(int j, double colour) noexcept;
    inline double filterRay(int j, const RayFeed& feed, double orderGain) noexcept;
    inline double staticRay(double increment, bool updateFilters) noexcept;
    double processFull(double x) noexcept;
    double processSimple(double x) noexcept;
    void updateRateCoefficients() noexcept;

    // Settings
    double splitterHz_ = 0.0;
    DrumRayGains gains_;

    // Derived
    double splitterPole_ = 0.0;

    // Filters
    std::array<BiquadFilter, kDrumBodyFilters> body_{};
    MultiFilter bodyCascade_;
    std::array<BiquadFilter, kRays> colourFilters_{};

    // Running state
    std::array<double, kRays> splitState_{};
    double staticSplitState_ = 0.0;
    double lowOutput_ = 0.0;
};
