#include "engine/DrumRotor.h"

#include "engine/CubicReaders.h"
#include "engine/OnePole.h"
#include "engine/SampleRate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Angles to turns by a multiply: a division would sit on every ray's chain.
constexpr double kInvTwoPi = 1.0 / kTwoPi;

// Construction values; the engine overwrites them before any audio.
constexpr double kDefaultRadiusM = 0.18;
constexpr double kDefaultMicDistanceM = 1.0;
constexpr double kDefaultAttenuationDistanceM = 1.0;
constexpr double kDefaultDecayExp = 0.5;
constexpr double kDefaultSplitterHz = 200.0;
constexpr double kDefaultStaticCutoffHz = 10000.0;
constexpr double kDefaultReflectionLpfOctaves = 0.3333;
constexpr double kMinAttenuationDistanceM = 0.01;

constexpr double kReflectionLpfTopHz = 20000.0;
constexpr double kOnePoleBase = 0.005;
constexpr double kSimpleFollowSec = 0.005;
constexpr double kBodySaturationBias = 0.03125;
// The drum's colour filters start at the front entry of their table.
constexpr double kColourStartHz = 1600.0;
constexpr double kColourStartQ = 1.2;

struct ImageSource
{
    double x, y, sx, s;
};

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}
} // namespace

DrumRotor::DrumRotor(RotorModel model) : model_(model)
{
    if (model_ == RotorModel::Full) noise_.emplace(MotorNoise::Kind::Drum);

    setAmRadius(kDefaultRadiusM);
    fmRadiusM_ = kDefaultRadiusM;
    setMicDistance(kDefaultMicDistanceM);
    micAngleTurns_ = 0.0;
    attenuationExp_ = 1.0;
    attenuationDistanceM_ = kDefaultAttenuationDistanceM;
    decayExp_ = kDefaultDecayExp;
    noiseLevel_ = 1.0;
    splitterHz_ = kDefaultSplitterHz;
    staticCutoffHz_ = kDefaultStaticCutoffHz;
    reflectionLpfOctaves_ = kDefaultReflectionLpfOctaves;
    setFlip(0.0); // the stored flip is 0: nothing happens

    for (int i = 0; i < kDrumBodyFilters; ++i)
    {
        const TypedFilterSetting& s = kDrumBody[i];
        body_[i] = BiquadFilter(kFallbackSampleRateHz, s.type, s.frequencyHz, s.q, s.gainDb);
        body_[i].setSaturationBias(kBodySaturationBias);
        body_[i].setEnabled(true);
    }
    for (BiquadFilter& f : colourFilters_)
    {
        f = BiquadFilter(kFallbackSampleRateHz, FilterType::LowPass2, kColourStartHz, kColourStartQ,
                         0.0);
        f.setEnabled(true);
    }
    updateRateCoefficients();
    updateGeometry();
    rebuildFilters();
}

// ---- Settings ----

void DrumRotor::setRotorRate(double rateHz, int factor) noexcept
{
    motor_.setRotorRate(std::min(validSampleRate(rateHz), kMaxRotorRateHz), factor);
    updateRateCoefficients();
    if (noise_) noise_->setSampleRate(motor_.rate());
}

// The pole follows the cutoff at filter updates; its power is worth
// skipping while neither the cutoff nor the rate moved.
void DrumRotor::refreshStaticPole() noexcept
{
    const double rate = motor_.rate();
    if (staticCutoffHz_ == staticPoleCutoffHz_ && rate == staticPoleRateHz_) return;
    staticPole_ = std::pow(kOnePoleBase, staticCutoffHz_ / rate);
    staticPoleCutoffHz_ = staticCutoffHz_;
    staticPoleRateHz_ = rate;
}

void DrumRotor::updateRateCoefficients() noexcept
{
    const double rate = motor_.rate();
    samplesPerMetre_ = rate * kSecondsPerMetre;
    simpleCoeffFollow_ = std::exp(-1.0 / (kSimpleFollowSec * rate));
    refreshStaticPole();
    setReflectionLpf(reflectionLpfOctaves_);
    setSplitterFrequency(splitterHz_);
}

void DrumRotor::setMicAngle(double turns) noexcept
{
    micAngleTurns_ = finiteOr(turns, micAngleTurns_);
}

void DrumRotor::setMicDistance(double metres) noexcept
{
    micDistanceM_ = finiteOr(metres, micDistanceM_);
    if (noise_) noise_->setDistance(micDistanceM_);
}

void DrumRotor::setAmRadius(double metres) noexcept
{
    amRadiusM_ = std::clamp(finiteOr(metres, amRadiusM_), kMinAmRadiusM, kMaxAmRadiusM);
    cabinet_ = cabinetFor(flip_);
}

void DrumRotor::setAttenuation(double exponent) noexcept
{
    attenuationExp_ = finiteOr(exponent, attenuationExp_);
}

void DrumRotor::setAttenuationDistance(double metres) noexcept
{
    attenuationDistanceM_ =
        std::max(finiteOr(metres, attenuationDistanceM_), kMinAttenuationDistanceM);
}

void DrumRotor::setAttenuationDecayExp(double k) noexcept
{
    decayExp_ = finiteOr(k, decayExp_);
}

void DrumRotor::setFlip(double sign) noexcept
{
    if (!std::isfinite(sign) || sign == flip_) return;
    flip_ = sign;
    motor_.setPhaseOffset(sign >= 0.0 ? 0.0 : 0.5);
    setAmRadius(amRadiusM_);
    resetState();
    rebuildFilters();
}

void DrumRotor::setFmRadius(double metres) noexcept
{
    fmRadiusM_ = finiteOr(metres, fmRadiusM_);
}

void DrumRotor::setReflectionCoeff(double r) noexcept
{
    reflectionCoeff_ = finiteOr(r, reflectionCoeff_);
}

void DrumRotor::setReflectionLpf(double octaves) noexcept
{
    reflectionLpfOctaves_ = finiteOr(octaves, reflectionLpfOctaves_);
    for (int k = 0; k < 2; ++k)
        reflectionPole_[k] = std::exp(-kTwoPi * kReflectionLpfTopHz *
                                      std::exp2(-k * reflectionLpfOctaves_) / motor_.rate());
}

void DrumRotor::setStaticFilterCutoff(double hz) noexcept
{
    staticCutoffHz_ = finiteOr(hz, staticCutoffHz_);
}

void DrumRotor::setSplitterFrequency(double hz) noexcept
{
    splitterHz_ = finiteOr(hz, splitterHz_);
    splitterPole_ = std::exp(-kTwoPi * splitterHz_ / motor_.rate());
}

void DrumRotor::setNoiseLevel(double level) noexcept
{
    noiseLevel_ = finiteOr(level, noiseLevel_);
}

void DrumRotor::setFilterSaturation(double amount) noexcept
{
    if (!std::isfinite(amount)) return;
    for (BiquadFilter& f : body_)
        f.setSaturation(amount);
    bodyCascade_.load(body_[0], body_[1], body_[2], body_[3]);
}

// ---- Heavy work ----

void DrumRotor::updateGeometry() noexcept
{
    view_ = viewMicrophone(micAngleTurns_, micDistanceM_, cabinet_);
    const double x = view_.x, y1 = view_.y1, y2 = view_.y2;
    // Direct, the two side walls, the back wall, and back wall plus a side.
    const std::array<ImageSource, kRays> src = {{
        {0.0, 0.0, +1, +1},
        {2 * y2, 0.0, -1, +1},
        {-2 * y1, 0.0, -1, +1},
        {0.0, 2 * x, +1, -1},
        {2 * y2, 2 * x, -1, -1},
        {-2 * y1, 2 * x, -1, -1},
    }};
    for (int j = 0; j < kRays; ++j)
        rays_[j] = rayPath(src[j].x, src[j].y, src[j].sx, src[j].s, view_, amRadiusM_);
    buildAttenuationTable(attenuation_, amRadiusM_, attenuationExp_, attenuationDistanceM_,
                          decayExp_);
    levelScale_ = levelScaleFor(attenuation_, rays_[0], amRadiusM_, 0.7);
}

void DrumRotor::rebuildFilters() noexcept
{
    const double rate = motor_.rate();
    for (BiquadFilter& f : body_)
    {
        f.setSampleRate(rate);
        f.setSnap(false);
    }
    for (BiquadFilter& f : colourFilters_)
    {
        f.setSampleRate(rate);
        f.setSnap(false);
    }
    bodyCascade_.load(body_[0], body_[1], body_[2], body_[3]);
    bodyCascade_.clear();
    setSplitterFrequency(splitterHz_);
    sampleCounter_ = 0;
    restartNoise();
}

void DrumRotor::resetState() noexcept
{
    reflectionState_.fill(0.0);
    splitState_.fill(0.0);
    simpleState_.fill(0.0);
    staticState_ = 0.0;
    staticSplitState_ = 0.0;
    lowOutput_ = 0.0;
    ring_.clear();
    for (BiquadFilter& f : colourFilters_)
        f.jumpToTarget();
    for (BiquadFilter& f : body_)
        f.jumpToTarget();
    bodyCascade_.clear();
    restartNoise();
}

void DrumRotor::clearFilterHistory(HistoryClear which) noexcept
{
    for (BiquadFilter& f : colourFilters_)
        f.clearHistory(which);
    for (BiquadFilter& f : body_)
        f.clearHistory(which);
}

void DrumRotor::restartNoise() noexcept
{
    if (!noise_) return;
    noise_->setSampleRate(motor_.rate());
    noise_->setDistance(micDistanceM_);
}

// ---- Read-back ----

DrumRotor::Point DrumRotor::micPosition() const noexcept
{
    return micPositionFor(micAngleTurns_, micDistanceM_, amRadiusM_);
}

double DrumRotor::attenuationAt(double d) const noexcept
{
    return attenuationTableAt(attenuation_, d);
}

// ---- Per sample ----

inline DrumRotor::RaySample DrumRotor::lookRay(int j, unsigned w) const noexcept
{
    // The mouth when the sound now arriving along this ray left it.
    const MouthView mouth = ring_.mouthAlong(rays_[j], w, samplesPerMetre_);
    // The drum sweeps its colour table in its own sense (not mirrored).
    const double colour = frac(mouth.angle * kInvTwoPi + 0.25);
    if (model_ == RotorModel::Full) return {std::max(mouth.projection, kMinProjection), colour};
    return {mouth.projection, colour};
}

inline double DrumRotor::rayDelay(int j, double projection) const noexcept
{
    return rayDelaySamples(model_, projection, rays_[j].distanceM, fmRadiusM_, micDistanceM_,
                           samplesPerMetre_);
}

inline double DrumRotor::rayLevel(int j, double projection) const noexcept
{
    const double path = amRadiusM_ * projection + rays_[j].distanceM;
    return attenuationAlong(attenuation_, path, amRadiusM_) * levelScale_;
}

inline DrumRotor::RayFeed DrumRotor::feedRay(int j, unsigned w) const noexcept
{
    const RaySample s = lookRay(j, w);
    return {ring_.read(w, rayDelay(j, s.projection)), rayLevel(j, s.projection), s.colour};
}

inline void DrumRotor::redesignRay(int j, double colour) noexcept
{
    const CircularPosition c = circularPosition(colour * kDrumColourSteps, kDrumColourSteps);
    const FilterSetting& lo = kDrumColour[c.i];
    const FilterSetting& hi = kDrumColour[c.j];
    colourFilters_[j].setFrequencyAndQ((1.0 - c.t) * lo.frequencyHz + c.t * hi.frequencyHz,
                                       (1.0 - c.t) * lo.q + c.t * hi.q);
}

inline double DrumRotor::filterRay(int j, const RayFeed& feed, double orderGain) noexcept
{
    // Only what lies above the splitter turns with the drum.
    splitState_[j] = onePoleLowPass(splitState_[j], feed.x, splitterPole_);
    const double high = feed.x - splitState_[j];
    return colourFilters_[j].process(high) * feed.level * orderGain;
}

inline double DrumRotor::simpleRay(int j, const RayFeed& feed, double orderGain,
                                   bool updateFilters) noexcept
{
    if (updateFilters)
    {
        const CircularPosition c =
            circularPosition(feed.colour * kSimpleDrumLowPassSteps, kSimpleDrumLowPassSteps);
        const double hz = (1.0 - c.t) * kSimpleDrumLowPassHz[c.i] + c.t * kSimpleDrumLowPassHz[c.j];
        simpleTarget_[j] = std::pow(kOnePoleBase, hz / motor_.rate());
    }
    simpleCoeff_[j] = (simpleTarget_[j] - simpleCoeff_[j]) * simpleCoeffFollow_ + simpleCoeff_[j];
    simpleState_[j] = onePoleLowPass(simpleState_[j], feed.x, simpleCoeff_[j]);
    return simpleState_[j] * feed.level * orderGain;
}

inline double DrumRotor::reflected(int j, double value, int order) noexcept
{
    reflectionState_[j] = onePoleLowPass(reflectionState_[j], value, reflectionPole_[order]);
    return reflectionState_[j];
}

inline double DrumRotor::staticRay(double increment, bool updateFilters) noexcept
{
    const unsigned w = ring_.index();
    const double d = rays_[0].distanceM;
    const bool full = model_ == RotorModel::Full;
    // The simple model's static path is measured from the microphone.
    const double delay = clampDelay((full ? d : d - micDistanceM_) * samplesPerMetre_);
    const double level = attenuationAlong(attenuation_, d, amRadiusM_) * levelScale_;
    const double x = ring_.read(w, delay);
    if (updateFilters) refreshStaticPole();
    staticState_ = onePoleLowPass(staticState_, x, staticPole_);
    if (noise_)
    {
        const double phase = ring_.phaseBefore(w, delay);
        noise_->update(level * noiseLevel_, phase, micAngleTurns_, increment);
    }
    return staticState_ * level;
}

double DrumRotor::processFull(double x) noexcept
{
    const double phase = motor_.step();
    ring_.write(bodyCascade_.process(x), phase);
    const double increment = motor_.increment();
    const bool update = (sampleCounter_ & motor_.filterUpdateMask()) == 0;
    const double r = reflectionCoeff_;
    const double r2 = r * r;
    const DrumRayGains& g = gains_;

    const unsigned w = ring_.index();

    // One of the two side walls (1 or 2), whichever the microphone sees
    // past; none in between.
    const int side = view_.region == 0 ? 1 : (view_.region == 2 ? 2 : -1);
    std::array<RayFeed, kRays> feed;
    for (int j = 0; j < kRays; ++j)
        if ((j != 1 && j != 2) || j == side) feed[j] = feedRay(j, w);
    if (update)
        for (int j = 0; j < kRays; ++j)
            if ((j != 1 && j != 2) || j == side) redesignRay(j, feed[j].colour);

    double sum = filterRay(0, feed[0], 1.0) * g.front;
    double gains = g.front;
    if (side >= 0)
    {
        sum += reflected(side, filterRay(side, feed[side], r) * g.backSides, 0);
        gains += g.backSides;
    }
    sum += reflected(3, filterRay(3, feed[3], r) * g.backSides, 0);
    sum += reflected(4, filterRay(4, feed[4], r2) * g.ray3, 1);
    sum += reflected(5, filterRay(5, feed[5], r2) * g.ray4, 1);
    gains += g.backSides + g.ray3 + g.ray4;
    const double s = staticRay(increment, update);

    ++sampleCounter_;
    ring_.advance();

    // The static ray's low band leaves separately, weighted by the rays in use.
    staticSplitState_ = onePoleLowPass(staticSplitState_, s, splitterPole_);
    lowOutput_ = staticSplitState_ * g.lowStatic * gains;
    return (s - staticSplitState_) * g.staticRay + sum;
}

double DrumRotor::processSimple(double x) noexcept
{
    const double phase = motor_.stepUnguarded();
    ring_.write(bodyCascade_.process(x), phase);
    const bool update = (sampleCounter_ & motor_.filterUpdateMask()) == 0;
    const double r = reflectionCoeff_;
    const DrumRayGains& g = gains_;

    const unsigned w = ring_.index();
    const int side = view_.region == 0 ? 1 : (view_.region == 2 ? 2 : -1);
    // Every look first, as in processFull.
    const RayFeed front = feedRay(0, w);
    const RayFeed back = feedRay(3, w);
    const RayFeed sideFeed = side >= 0 ? feedRay(side, w) : RayFeed{};

    double sum = simpleRay(0, front, 1.0, update) * g.front;
    if (side >= 0) sum += reflected(side, simpleRay(side, sideFeed, r, update) * g.backSides, 0);
    sum += reflected(3, simpleRay(3, back, r, update) * g.backSides, 0);
    const double s = staticRay(0.0, update);

    ++sampleCounter_;
    ring_.advance();
    return s * g.staticRay + sum;
}

DrumRotor::RayTap DrumRotor::probeRay(int j) const noexcept
{
    if (j < 0 || j >= kRays) return {0.0, 0.0};
    const RaySample s = lookRay(j, ring_.lastIndex());
    return {rayDelay(j, s.projection), rayLevel(j, s.projection)};
}
