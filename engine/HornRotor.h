#pragma once

#include "engine/BiquadFilter.h"
#include "engine/MotorNoise.h"
#include "engine/MultiFilter.h"
#include "engine/RotorGeometry.h"
#include "engine/RotorInputRing.h"
#include "engine/RotorMotor.h"

#include <array>
#include <optional>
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
class HornRotor
{
  public:
    // noiseKind picks the motor loop of a full model's noise player (the two
    // horn microphones use different loops); simple models have no player.
    explicit HornRotor(RotorModel model, MotorNoise::Kind noiseKind = MotorNoise::Kind::HornLeft);

    RotorModel model() const noexcept { return model_; }

    // ---- Motor (cheap; take effect at the next sample) ----
    void setSlowSpeed(double revPerSec) noexcept { motor_.setSlowSpeed(revPerSec); }
    void setFastSpeed(double revPerSec) noexcept { motor_.setFastSpeed(revPerSec); }
    void setLever(double lever) noexcept { motor_.setLever(lever); } // 1 slow, 0 fast
    void setBrake(double brake) noexcept { motor_.setBrake(brake); } // >= 0.5 brakes
    void setAccelTime(double sec) noexcept { motor_.setAccelTime(sec); }
    void setDecelTime(double sec) noexcept { motor_.setDecelTime(sec); }
    const RotorMotor& motor() const noexcept { return motor_; }

    // Rotor rate (host rate / factor) and the decimation factor. A rate that
    // is not finite or lies outside 1 kHz..1 MHz becomes 44100 Hz; a rate above
    // kMaxRotorRateHz runs at kMaxRotorRateHz. The angle restarts at 0, the
    // speed jumps to its target, and every rate-derived coefficient, the
    // Z-axis delays and the noise player follow. Heavy.
    void setRotorRate(double rateHz, int factor) noexcept;
    double rate() const noexcept { return motor_.rate(); }

    // ---- Geometry (stored; heard after the next updateGeometry) ----
    void setMicAngle(double turns) noexcept;     // −0.5..0.5, 0 = in front
    void setMicDistance(double metres) noexcept; // also the noise player's distance
    // Radius of the level modulation; resets the cabinet walls for the flip.
    void setAmRadius(double metres) noexcept;
    void setAttenuation(double exponent) noexcept;
    void setAttenuationDistance(double metres) noexcept; // at least 0.01 m
    void setAttenuationDecayExp(double k) noexcept;
    void setOpenBackMode(int mode) noexcept; // only non-zero matters
    // +1 normal, −1 flipped. A new value turns the phase by half a turn,
    // swaps the side walls, resets and rebuilds (heavy); the stored value
    // again does nothing.
    void setFlip(double sign) noexcept;

    // ---- Cheap settings (heard at the next sample or filter update) ----
    void setFmRadius(double metres) noexcept;
    void setReflectionCoeff(double r) noexcept;
    void setReflectionLpf(double octaves) noexcept; // low-pass per reflection order
    void setStaticFilterCutoff(double hz) noexcept;
    void setNoiseLevel(double level) noexcept;     // from "Mech"
    void setAmplitudeFloor(double level) noexcept; // "Horn Amplitude Clip"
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
    using Point = RotorPoint;
    // Microphone position in units of the AM radius, for the current angle
    // and distance (not the last geometry update).
    Point micPosition() const noexcept;
    // Level of the distance-attenuation table at d·512 entries.
    double attenuationAt(double d) const noexcept;
    double levelScale() const noexcept { return levelScale_; }
    double outputGain() const noexcept { return outputGain_; }
    double openBackFactor() const noexcept { return openBackFactor_; }
    double sideSign() const noexcept { return view_.sideSign; }
    int region() const noexcept { return view_.region; }
    const RayPath& ray(int j) const noexcept { return rays_[static_cast<std::size_t>(j)]; }
    double zDelay1() const noexcept { return zDelay1_; }
    double zDelay2() const noexcept { return zDelay2_; }
    double micAngle() const noexcept { return micAngleTurns_; }
    double micDistance() const noexcept { return micDistanceM_; }
    double flip() const noexcept { return flip_; }
    // The noise player of a full model (null for the simple model). The
    // rotor feeds it every sample; the engine takes its process() result.
    MotorNoise* noisePlayer() noexcept { return noise_ ? &*noise_ : nullptr; }

    // Where ray j would read for the next sample: its delay (samples) and
    // level, from the phase history as it stands. For tests.
    struct RayTap
    {
        double delaySamples;
        double level;
    };
    RayTap probeRay(int j) const noexcept;

    static constexpr int kRays = 12;

  private:
    static constexpr int kBodyCascadesFull = 7;
    static constexpr int kBodyCascadesSimple = 2;
    static constexpr unsigned kZRingSize = 512;
    static constexpr unsigned kZRingMask = kZRingSize - 1;
    static constexpr int kReflectionOrders = 5;

    // Mouth projection and colour position of ray j for the sample at w.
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
    inline double staticLevel() const noexcept;
    inline double staticRay(double increment, bool updateFilters) noexcept;
    inline double reflected(int j, double value, int order) noexcept;
    inline double zTap(double delaySamples) const noexcept;
    double processFull(double x) noexcept;
    double processSimple(double x) noexcept;
    void buildBody() noexcept;
    void loadBody() noexcept;
    void updateRateCoefficients() noexcept;
    void refreshStaticPole() noexcept;
    void restartNoise() noexcept;

    const RotorModel model_;
    RotorMotor motor_{RotorSense::Horn};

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
    double noiseLevel_ = 0.0;
    double amplitudeFloor_ = 0.0;
    double flip_ = 0.0;
    int openBackMode_ = 0;
    HornRayGains gains_;

    // Derived
    double samplesPerMetre_ = 0.0; // rate · seconds per metre
    Cabinet cabinet_;
    MicrophoneView view_;
    std::array<RayPath, kRays> rays_{};
    AttenuationTable attenuation_{};
    double levelScale_ = 1.0;
    double outputGain_ = 1.0;
    double openBackFactor_ = 1.0;
    std::array<double, kReflectionOrders> reflectionPole_{};
    double zDelay1_ = 0.0;
    double zDelay2_ = 0.0;
    double simpleCoeffFollow_ = 0.0; // simple rays: how fast q follows its target
    double staticPole_ = 0.0;
    double staticPoleCutoffHz_ = -1.0; // what staticPole_ was computed from
    double staticPoleRateHz_ = -1.0;

    // Filters: directivity (Peak) and reflection colour (HighShelf) per ray
    // in the full model; the body sections and their cascades.
    std::array<BiquadFilter, kRays> angleFilters_{};
    std::array<BiquadFilter, kRays> reflectionFilters_{};
    std::vector<BiquadFilter> body_;
    std::vector<MultiFilter> bodyCascades_;

    // Running state
    RotorInputRing ring_;
    std::vector<double> zRing_; // ray sums for the floor and ceiling taps
    unsigned zIndex_ = 0;
    unsigned sampleCounter_ = 0;
    std::array<double, kRays> reflectionState_{};
    std::array<double, kRays> simpleState_{};  // simple rays' colour low-pass
    std::array<double, kRays> simpleCoeff_{};  // and its coefficient ...
    std::array<double, kRays> simpleTarget_{}; // ... following this target
    double staticState_ = 0.0;
    std::optional<MotorNoise> noise_;
};
