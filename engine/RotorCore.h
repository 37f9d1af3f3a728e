#pragma once

#include "engine/CubicReaders.h"
#include "engine/MotorNoise.h"
#include "engine/OnePole.h"
#include "engine/RayLanes.h"
#include "engine/RotorGeometry.h"
#include "engine/RotorInputRing.h"
#include "engine/RotorMotor.h"
#include "engine/SampleRate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <type_traits>

namespace rotor
{
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Angles to turns by a multiply: a division would sit on every ray's chain.
inline constexpr double kInvTwoPi = 1.0 / kTwoPi;

// Construction values; the engine overwrites them before any audio.
inline constexpr double kDefaultRadiusM = 0.18;
inline constexpr double kDefaultMicDistanceM = 1.0;
inline constexpr double kDefaultAttenuationDistanceM = 1.0;
inline constexpr double kDefaultDecayExp = 0.5;
inline constexpr double kDefaultStaticCutoffHz = 10000.0;
inline constexpr double kDefaultReflectionLpfOctaves = 0.3333;
inline constexpr double kMinAttenuationDistanceM = 0.01;

// Reflection low-passes start at 20 kHz for the first order and fall by the
// set number of octaves per further order.
inline constexpr double kReflectionLpfTopHz = 20000.0;
// One-pole coefficients of the form 0.005^(f/rate).
inline constexpr double kOnePoleBase = 0.005;
inline constexpr double kLnOnePoleBase = -5.298317366548036; // ln(0.005)
// Simple rays' colour coefficient follows its target with e^(−1/(5 ms·rate)).
inline constexpr double kSimpleFollowSec = 0.005;
// Body sections saturate around this offset when saturation is on.
inline constexpr double kBodySaturationBias = 0.03125;

// A mirror image of the rotor in the cabinet walls, seen from the
// microphone: its position and the two mirror signs (see rayPath).
struct ImageSource
{
    double x, y, sx, s;
};

inline double finiteOr(double value, double fallback) noexcept
{
    return std::isfinite(value) ? value : fallback;
}
} // namespace rotor

// What the horn and the drum share: their motor, the microphone's view of
// the cabinet, the rays from the wall images with their distance law, the
// ring of input and rotor phases the rays read from, the static path with
// its motor-noise player, and the per-ray helpers of the sample loop.
//
// A base without virtual calls (the rotor passes itself as `Rotor`), so the
// per-sample helpers inline into each rotor's loop. The rotor supplies
// lookRay (how its mouth colours a ray), rayLevel if it differs from the
// plain distance law, redesignRay, updateRateCoefficients, resetState,
// rebuildFilters, simpleLowPassHz() and the numbers of its two side-wall
// rays (kSideWallRayA: seen in region 0, kSideWallRayB: in region 2).
//
// Single-threaded: audio thread only (or before the engine processes
// audio); heavy operations inside the engine's update fade; nothing
// allocates after construction.
template <class Rotor, int Rays, int ReflectionOrders> class RotorCore
{
  public:
    static constexpr int kRays = Rays;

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
    // speed jumps to its target, and every rate-derived coefficient and the
    // noise player follow. Heavy.
    void setRotorRate(double rateHz, int factor) noexcept
    {
        motor_.setRotorRate(std::min(validSampleRate(rateHz), kMaxRotorRateHz), factor);
        self().updateRateCoefficients();
        if (noise_) noise_->setSampleRate(motor_.rate());
    }
    double rate() const noexcept { return motor_.rate(); }

    // ---- Geometry (stored; heard after the next updateGeometry) ----
    void setMicAngle(double turns) noexcept // −0.5..0.5, 0 = in front
    {
        micAngleTurns_ = rotor::finiteOr(turns, micAngleTurns_);
    }
    void setMicDistance(double metres) noexcept // also the noise player's distance
    {
        micDistanceM_ = rotor::finiteOr(metres, micDistanceM_);
        if (noise_) noise_->setDistance(micDistanceM_);
    }
    // Radius of the level modulation; resets the cabinet walls for the flip.
    void setAmRadius(double metres) noexcept
    {
        amRadiusM_ = std::clamp(rotor::finiteOr(metres, amRadiusM_), kMinAmRadiusM, kMaxAmRadiusM);
        cabinet_ = cabinetFor(flip_);
    }
    void setAttenuation(double exponent) noexcept
    {
        attenuationExp_ = rotor::finiteOr(exponent, attenuationExp_);
    }
    void setAttenuationDistance(double metres) noexcept // at least 0.01 m
    {
        attenuationDistanceM_ = std::max(rotor::finiteOr(metres, attenuationDistanceM_),
                                         rotor::kMinAttenuationDistanceM);
    }
    void setAttenuationDecayExp(double k) noexcept { decayExp_ = rotor::finiteOr(k, decayExp_); }
    // +1 normal, −1 flipped. A new value turns the phase by half a turn,
    // swaps the side walls, resets and rebuilds (heavy); the stored value
    // again does nothing.
    void setFlip(double sign) noexcept
    {
        if (!std::isfinite(sign) || sign == flip_) return;
        flip_ = sign;
        motor_.setPhaseOffset(sign >= 0.0 ? 0.0 : 0.5);
        setAmRadius(amRadiusM_);
        self().resetState();
        self().rebuildFilters();
    }

    // ---- Cheap settings (heard at the next sample or filter update) ----
    void setFmRadius(double metres) noexcept { fmRadiusM_ = rotor::finiteOr(metres, fmRadiusM_); }
    void setReflectionCoeff(double r) noexcept
    {
        reflectionCoeff_ = rotor::finiteOr(r, reflectionCoeff_);
    }
    void setReflectionLpf(double octaves) noexcept // low-pass per reflection order
    {
        reflectionLpfOctaves_ = rotor::finiteOr(octaves, reflectionLpfOctaves_);
        for (int k = 0; k < ReflectionOrders; ++k)
            reflectionPole_[k] = std::exp(-rotor::kTwoPi * rotor::kReflectionLpfTopHz *
                                          std::exp2(-k * reflectionLpfOctaves_) / motor_.rate());
    }
    void setStaticFilterCutoff(double hz) noexcept
    {
        staticCutoffHz_ = rotor::finiteOr(hz, staticCutoffHz_);
    }
    void setNoiseLevel(double level) noexcept { noiseLevel_ = rotor::finiteOr(level, noiseLevel_); }

    // How the full model looks its rays up (the result is the same).
    void setRayLanes(ray_lanes::Width width) noexcept { rayLanes_ = width; }

    // ---- Read-back (engine and tests) ----
    using Point = RotorPoint;
    // Microphone position in units of the AM radius, for the current angle
    // and distance (not the last geometry update).
    Point micPosition() const noexcept
    {
        return micPositionFor(micAngleTurns_, micDistanceM_, amRadiusM_);
    }
    // Level of the distance-attenuation table at d·512 entries.
    double attenuationAt(double d) const noexcept { return attenuationTableAt(attenuation_, d); }
    double levelScale() const noexcept { return levelScale_; }
    double sideSign() const noexcept { return view_.sideSign; }
    int region() const noexcept { return view_.region; }
    const RayPath& ray(int j) const noexcept { return rays_[static_cast<std::size_t>(j)]; }
    double micAngle() const noexcept { return micAngleTurns_; }
    double micDistance() const noexcept { return micDistanceM_; }
    double flip() const noexcept { return flip_; }
    // The noise player of a full model (null for the simple model). The
    // rotor feeds it every sample; the engine takes its process() result.
    MotorNoise* noisePlayer() noexcept { return noise_ ? &*noise_ : nullptr; }

    // Where ray j reads for the sample last written: its delay (samples)
    // and level, from the phase history as it stands. For tests.
    struct RayTap
    {
        double delaySamples;
        double level;
    };
    RayTap probeRay(int j) const noexcept
    {
        if (j < 0 || j >= kRays) return {0.0, 0.0};
        const auto s = self().lookRay(j, ring_.lastIndex());
        return {rayDelay(j, s.projection), self().rayLevel(j, s.projection)};
    }

  protected:
    RotorCore(RotorModel model, RotorSense sense, std::optional<MotorNoise::Kind> noiseKind)
        : model_(model), motor_(sense)
    {
        if (model_ == RotorModel::Full && noiseKind) noise_.emplace(*noiseKind);
        setAmRadius(rotor::kDefaultRadiusM);
        fmRadiusM_ = rotor::kDefaultRadiusM;
        setMicDistance(rotor::kDefaultMicDistanceM);
        attenuationExp_ = 1.0;
        attenuationDistanceM_ = rotor::kDefaultAttenuationDistanceM;
        decayExp_ = rotor::kDefaultDecayExp;
        noiseLevel_ = 1.0;
        staticCutoffHz_ = rotor::kDefaultStaticCutoffHz;
        reflectionLpfOctaves_ = rotor::kDefaultReflectionLpfOctaves;
    }

    // Mouth projection and colour position of ray j for the sample at w.
    struct RaySample
    {
        double projection;
        double colour; // colour position in turns, [0, 1]
    };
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
    using RayFeeds = std::array<RayFeed, Rays>;

    // ---- Shared parts of the rotor's heavy work ----
    void updateCommonRateCoefficients() noexcept
    {
        const double rate = motor_.rate();
        samplesPerMetre_ = rate * kSecondsPerMetre;
        simpleCoeffFollow_ = std::exp(-1.0 / (rotor::kSimpleFollowSec * rate));
        // 0.005^(f/rate) = e^(f·ln(0.005)/rate): an exponential per simple ray
        // and update instead of the general power.
        simplePoleExponentPerHz_ = rotor::kLnOnePoleBase / rate;
        refreshStaticPole();
        setReflectionLpf(reflectionLpfOctaves_);
    }
    // The microphone's view of the cabinet; the rotor builds its image
    // sources from it and hands them to placeRays.
    const MicrophoneView& viewCabinet() noexcept
    {
        view_ = viewMicrophone(micAngleTurns_, micDistanceM_, cabinet_);
        return view_;
    }
    // Rays from the image sources, the distance law, and the level scale
    // that holds the front ray at `frontLevel`.
    void placeRays(const std::array<rotor::ImageSource, Rays>& src, double frontLevel) noexcept
    {
        for (int j = 0; j < Rays; ++j)
            rays_[j] = rayPath(src[j].x, src[j].y, src[j].sx, src[j].s, view_, amRadiusM_);
        rayTable_.set(rays_);
        buildAttenuationTable(attenuation_, amRadiusM_, attenuationExp_, attenuationDistanceM_,
                              decayExp_);
        levelScale_ = levelScaleFor(attenuation_, rays_[0], amRadiusM_, frontLevel);
    }
    // Ray and static states silenced, the ring emptied, the noise player
    // restarted; the rotor resets its own filters.
    void resetCommonState() noexcept
    {
        reflectionState_.fill(0.0);
        simpleState_.fill(0.0);
        staticState_ = 0.0;
        ring_.clear();
        restartNoise();
    }
    void restartNoise() noexcept
    {
        if (!noise_) return;
        noise_->setSampleRate(motor_.rate());
        noise_->setDistance(micDistanceM_);
    }
    // The pole follows the cutoff at filter updates; its power is worth
    // skipping while neither the cutoff nor the rate moved.
    void refreshStaticPole() noexcept
    {
        const double rate = motor_.rate();
        if (staticCutoffHz_ == staticPoleCutoffHz_ && rate == staticPoleRateHz_) return;
        staticPole_ = std::pow(rotor::kOnePoleBase, staticCutoffHz_ / rate);
        staticPoleCutoffHz_ = staticCutoffHz_;
        staticPoleRateHz_ = rate;
    }

    // ---- Per sample ----
    // The one side-wall ray the microphone sees past a cabinet corner, or
    // −1 between the corners.
    int seenSideWall() const noexcept
    {
        return view_.region == 0 ? Rotor::kSideWallRayA
                                 : (view_.region == 2 ? Rotor::kSideWallRayB : -1);
    }
    static bool inView(int j, int side) noexcept
    {
        return (j != Rotor::kSideWallRayA && j != Rotor::kSideWallRayB) || j == side;
    }
    // Every ray in view looked up and read for the sample being written,
    // then (at filter updates) every colour redesigned. Returns the side-wall
    // ray in view, or −1.
    int feedRays(RayFeeds& feed, bool update) noexcept
    {
        const unsigned w = ring_.index();
        const int side = seenSideWall();
        feedAllRays(feed, w);
        if (update)
            for (int j = 0; j < Rays; ++j)
                if (inView(j, side)) self().redesignRay(j, feed[j].colour);
        return side;
    }
    // Every ray (the one out of view too: the look-up changes no state),
    // a group of lanes at a time; a group the lanes cannot take goes ray by
    // ray, with the same result.
    void feedAllRays(RayFeeds& feed, unsigned w) const noexcept
    {
        if (rayLanes_ == ray_lanes::Width::OneByOne)
        {
            for (int j = 0; j < Rays; ++j)
                feed[j] = feedRay(j, w);
            return;
        }
        using Table = ray_lanes::RayTable<Rays>;
        constexpr int kGroup = ray_lanes::kMaxLanes;
        const Table& t = rayTable_;
        const ray_lanes::Inputs in{ring_.input.data(), ring_.phases.data(), w,
                                   samplesPerMetre_,   fmRadiusM_,          amRadiusM_,
                                   levelScale_,        attenuation_.data()};
        const ray_lanes::Kind kind = self().laneKind();
        const ray_lanes::Columns columns{t.distanceM.data(), t.phaseOffset.data(),
                                         t.halfWidth.data(), t.sign.data(),
                                         t.edgeScale.data(), t.middleScale.data()};
        alignas(32) std::array<double, Table::kPadded> x, level, colour;
        const ray_lanes::Results out{x.data(), level.data(), colour.data()};
        unsigned missed = 0; // a bit per group of kGroup rays
        if (rayLanes_ == ray_lanes::Width::Widest && fourLanes_)
            missed = ray_lanes::feedFours(in, kind, columns, Table::kPadded, out);
        else
            for (int first = 0; first < Table::kPadded; first += 2)
                if (!ray_lanes::PairLanes::feed(in, kind, columns, first, out))
                    missed |= 1u << (first / kGroup);
        for (int first = 0; missed != 0; first += kGroup, missed >>= 1)
        {
            if ((missed & 1u) == 0) continue;
            for (int j = first; j < first + kGroup && j < Rays; ++j)
            {
                const RayFeed f = feedRay(j, w);
                x[j] = f.x;
                level[j] = f.level;
                colour[j] = f.colour;
            }
        }
        for (int j = 0; j < Rays; ++j)
            feed[j] = {x[j], level[j], colour[j]};
    }
    // The mouth when the sound now arriving along ray j left it.
    MouthView mouthAlong(int j, unsigned w) const noexcept
    {
        return ring_.mouthAlong(rays_[j], w, samplesPerMetre_);
    }
    double rayDelay(int j, double projection) const noexcept
    {
        return rayDelaySamples(model_, projection, rays_[j].distanceM, fmRadiusM_, micDistanceM_,
                               samplesPerMetre_);
    }
    // The distance law along ray j; a rotor may floor it.
    double rayLevel(int j, double projection) const noexcept
    {
        const double path = amRadiusM_ * projection + rays_[j].distanceM;
        return attenuationAlong(attenuation_, path, amRadiusM_) * levelScale_;
    }
    RayFeed feedRay(int j, unsigned w) const noexcept
    {
        const auto s = self().lookRay(j, w);
        return {ring_.read(w, rayDelay(j, s.projection)), self().rayLevel(j, s.projection),
                s.colour};
    }
    // A ray of the simple model: a one-pole low-pass whose cutoff follows
    // the rotor's table by colour.
    double simpleRay(int j, const RayFeed& feed, double orderGain, bool updateFilters) noexcept
    {
        if (updateFilters)
        {
            const auto& table = Rotor::simpleLowPassHz();
            constexpr int steps =
                static_cast<int>(std::tuple_size_v<std::decay_t<decltype(table)>>);
            const CircularPosition c = circularPosition(feed.colour * steps, steps);
            const double hz = (1.0 - c.t) * table[c.i] + c.t * table[c.j];
            simpleTarget_[j] = std::exp(hz * simplePoleExponentPerHz_);
        }
        // The coefficient follows its target almost at once (the factor is the
        // part of the gap closed each sample).
        simpleCoeff_[j] =
            (simpleTarget_[j] - simpleCoeff_[j]) * simpleCoeffFollow_ + simpleCoeff_[j];
        simpleState_[j] = onePoleLowPass(simpleState_[j], feed.x, simpleCoeff_[j]);
        return simpleState_[j] * feed.level * orderGain;
    }
    // A reflected ray of the full model: the rotor's colour filters, the
    // coefficient once per wall (orderGain), its gain, and the low-pass of
    // its reflection order.
    double wallRay(int j, const RayFeeds& feed, double orderGain, double gain, int order) noexcept
    {
        return reflected(j, self().filterRay(j, feed[j], orderGain) * gain, order);
    }
    // The simple model's rays: front, the side wall in view and the back
    // wall, each through its one-pole colour (the static path apart).
    double simpleRays(double frontGain, double backGain, bool update) noexcept
    {
        const unsigned w = ring_.index();
        const int side = seenSideWall();
        // Every look first, as in the full model.
        const RayFeed front = feedRay(Rotor::kFrontRay, w);
        const RayFeed back = feedRay(Rotor::kBackRay, w);
        const RayFeed sideFeed = side >= 0 ? feedRay(side, w) : RayFeed{};
        const double r = reflectionCoeff_;
        double sum = simpleRay(Rotor::kFrontRay, front, 1.0, update) * frontGain;
        if (side >= 0) sum += reflected(side, simpleRay(side, sideFeed, r, update) * backGain, 0);
        sum +=
            reflected(Rotor::kBackRay, simpleRay(Rotor::kBackRay, back, r, update) * backGain, 0);
        return sum;
    }
    // Filters are redesigned every few samples, as the motor's speed asks.
    bool filterUpdateDue() const noexcept
    {
        return (sampleCounter_ & motor_.filterUpdateMask()) == 0;
    }
    void advanceSample() noexcept
    {
        ++sampleCounter_;
        ring_.advance();
    }
    double reflected(int j, double value, int order) noexcept
    {
        reflectionState_[j] = onePoleLowPass(reflectionState_[j], value, reflectionPole_[order]);
        return reflectionState_[j];
    }
    // The static path: the input `delay` samples back through the static
    // low-pass. Also drives the noise player with the rotor phase the path
    // sees. Returns the low-pass output; the rotor applies level and gain.
    double staticPath(double delay, double level, double increment, bool updateFilters) noexcept
    {
        const unsigned w = ring_.index();
        const double x = ring_.read(w, delay);
        if (updateFilters) refreshStaticPole();
        staticState_ = onePoleLowPass(staticState_, x, staticPole_);
        if (noise_)
        {
            const double seen = ring_.phaseBefore(w, delay);
            const double phase = Rotor::kNoiseAgainstRotation ? 1.0 - seen : seen;
            noise_->update(level * noiseLevel_, phase, micAngleTurns_, increment);
        }
        return staticState_;
    }

    const RotorModel model_;
    RotorMotor motor_;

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
    double flip_ = 0.0;

    // Derived
    double samplesPerMetre_ = 0.0; // rate · seconds per metre
    Cabinet cabinet_;
    MicrophoneView view_;
    std::array<RayPath, Rays> rays_{};
    ray_lanes::RayTable<Rays> rayTable_; // rays_ lane by lane
    ray_lanes::Width rayLanes_ = ray_lanes::Width::Widest;
    bool fourLanes_ = ray_lanes::fourLanesAvailable();
    AttenuationTable attenuation_{};
    double levelScale_ = 1.0;
    std::array<double, ReflectionOrders> reflectionPole_{};
    double simpleCoeffFollow_ = 0.0;       // simple rays: how fast q follows its target
    double simplePoleExponentPerHz_ = 0.0; // ln(0.005)/rate
    double staticPole_ = 0.0;
    double staticPoleCutoffHz_ = -1.0; // what staticPole_ was computed from
    double staticPoleRateHz_ = -1.0;

    // Running state
    RotorInputRing ring_;
    unsigned sampleCounter_ = 0;
    std::array<double, Rays> reflectionState_{};
    std::array<double, Rays> simpleState_{};  // simple rays' colour low-pass
    std::array<double, Rays> simpleCoeff_{};  // and its coefficient ...
    std::array<double, Rays> simpleTarget_{}; // ... following this target
    double staticState_ = 0.0;
    std::optional<MotorNoise> noise_;

  private:
    Rotor& self() noexcept { return static_cast<Rotor&>(*this); }
    const Rotor& self() const noexcept { return static_cast<const Rotor&>(*this); }
};
