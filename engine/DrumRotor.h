#pragma once

#include "engine/BiquadFilter.h"
#include "engine/MotorNoise.h"
#include "engine/MultiFilter.h"
#include "engine/RotorGeometry.h"
#include "engine/RotorInputRing.h"
#include "engine/RotorMotor.h"
#include "engine/RotorTables.h"

#include <array>
#include <optional>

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
class DrumRotor
{
  public:
    explicit DrumRotor(RotorModel model);

    RotorModel model() const noexcept { return model_; }

    // ---- Motor (cheap; take effect at the next sample) ----
    void setSlowSpeed(double revPerSec) noexcept { motor_.setSlowSpeed(revPerSec); }
    void setFastSpeed(double revPerSec) noexcept { motor_.setFastSpeed(revPerSec); }
    void setLever(double lever) noexcept { motor_.setLever(lever); } // 1 slow, 0 fast
    void setBrake(double brake) noexcept { motor_.setBrake(brake); } // >= 0.5 brakes
    void setAccelTime(double sec) noexcept { motor_.setAccelTime(sec); }
    void setDecelTime(double sec) noexcept { motor_.setDecelTime(sec); }
    const RotorMotor& motor() const noexcept { return motor_; }

    // As HornRotor::setRotorRate; also the splitter coefficient. Heavy.
    void setRotorRate(double rateHz, int factor) noexcept;
    double rate() const noexcept { return motor_.rate(); }

    // ---- Geometry (stored; heard after the next updateGeometry) ----
    void setMicAngle(double turns) noexcept;
    void setMicDistance(double metres) noexcept; // also the noise player's distance
    void setAmRadius(double metres) noexcept;
    void setAttenuation(double exponent) noexcept;
    void setAttenuationDistance(double metres) noexcept; // at least 0.01 m
    void setAttenuationDecayExp(double k) noexcept;
    // +1 normal, −1 flipped; a new value resets and rebuilds (heavy).
    void setFlip(double sign) noexcept;

    // ---- Cheap settings ----
    void setFmRadius(double metres) noexcept;
    void setReflectionCoeff(double r) noexcept;
    void setReflectionLpf(double octaves) noexcept;
    void setStaticFilterCutoff(double hz) noexcept;
    void setSplitterFrequency(double hz) noexcept;
    void setNoiseLevel(double level) noexcept; // from "Mech" and "Drum Sample Volume"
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
    using Point = RotorPoint;
    Point micPosition() const noexcept;
    double attenuationAt(double d) const noexcept;
    double levelScale() const noexcept { return levelScale_; }
    double sideSign() const noexcept { return view_.sideSign; }
    int region() const noexcept { return view_.region; }
    const RayPath& ray(int j) const noexcept { return rays_[static_cast<std::size_t>(j)]; }
    double micAngle() const noexcept { return micAngleTurns_; }
    double micDistance() const noexcept { return micDistanceM_; }
    double flip() const noexcept { return flip_; }
    double splitterFrequency() const noexcept { return splitterHz_; }
    MotorNoise* noisePlayer() noexcept { return noise_ ? &*noise_ : nullptr; }

    // Delay (samples) and level ray j used for the last processed sample.
    struct RayTap
    {
        double delaySamples;
        double level;
    };
    RayTap probeRay(int j) const noexcept;

    static constexpr int kRays = 6;

  private:
    // The drum's projection toward the microphone stops here: the opening
    // cannot come closer than 0.7 of the FM radius.
    static constexpr double kMinProjection = -0.7;

    struct RaySample
    {
        double projection;
        double colour; // colour position in turns, [0, 1]
    };
    inline RaySample lookRay(int j, unsigned w) const noexcept;
    inline double rayDelay(int j, double projection) const noexcept;
    inline double rayLevel(int j, double projection) const noexcept;
    // A ray in steps (look and read, redesign, filter), so that each step
    // can run for every ray before the next: the rays are independent
    // chains, and interleaving them lets the processor overlap their
    // latencies.
    struct RayFeed
    {
        double x;      // input read at the ray's delay
        double level;  // distance attenuation
        double colour; // colour position in turns
    };
    inline RayFeed feedRay(int j, unsigned w) const noexcept;
    inline void redesignRay(int j, double colour) noexcept;
    inline double filterRay(int j, const RayFeed& feed, double orderGain) noexcept;
    inline double simpleRay(int j, const RayFeed& feed, double orderGain,
                            bool updateFilters) noexcept;
    inline double staticRay(double increment, bool updateFilters) noexcept;
    inline double reflected(int j, double value, int order) noexcept;
    double processFull(double x) noexcept;
    double processSimple(double x) noexcept;
    void updateRateCoefficients() noexcept;
    void refreshStaticPole() noexcept;
    void restartNoise() noexcept;

    const RotorModel model_;
    RotorMotor motor_{RotorSense::Drum};

    // Settings
    double micAngleTurns_ = 0.0;
    double micDistanceM_ = 0.0;
    double amRadiusM_ = 0.0;
    double fmRadiusM_ = 0.0;
    double attenuationExp_ = 0.0;
    double attenuationDistanceM_ = 0.0;
    double decayExp_ = 0.0;
    double reflectionCoeff_ = 0.0;
    double reflectionLpfOctaves_ = 0.0;
    double staticCutoffHz_ = 0.0;
    double splitterHz_ = 0.0;
    double noiseLevel_ = 0.0;
    double flip_ = 0.0;
    DrumRayGains gains_;

    // Derived
    double samplesPerMetre_ = 0.0;
    Cabinet cabinet_;
    MicrophoneView view_;
    std::array<RayPath, kRays> rays_{};
    AttenuationTable attenuation_{};
    double levelScale_ = 1.0;
    std::array<double, 2> reflectionPole_{};
    double splitterPole_ = 0.0;
    double simpleCoeffFollow_ = 0.0;
    double staticPole_ = 0.0;
    double staticPoleCutoffHz_ = -1.0; // what staticPole_ was computed from
    double staticPoleRateHz_ = -1.0;

    // Filters
    std::array<BiquadFilter, kDrumBodyFilters> body_{};
    MultiFilter bodyCascade_;
    std::array<BiquadFilter, kRays> colourFilters_{};

    // Running state
    RotorInputRing ring_; // input after the body, and the rotor phases
    unsigned sampleCounter_ = 0;
    std::array<double, kRays> reflectionState_{};
    std::array<double, kRays> splitState_{};
    std::array<double, kRays> simpleState_{};
    std::array<double, kRays> simpleCoeff_{};
    std::array<double, kRays> simpleTarget_{};
    double staticState_ = 0.0;
    double staticSplitState_ = 0.0;
    double lowOutput_ = 0.0;
    std::optional<MotorNoise> noise_;
};
