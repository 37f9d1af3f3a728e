#include "engine/HornRotor.h"

#include "engine/CubicReaders.h"
#include "engine/OnePole.h"
#include "engine/RotorTables.h"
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
constexpr double kDefaultStaticCutoffHz = 10000.0;
constexpr double kDefaultReflectionLpfOctaves = 0.3333;
constexpr double kMinAttenuationDistanceM = 0.01;

// Reflection low-passes start at 20 kHz for the first order and fall by the
// set number of octaves per further order.
constexpr double kReflectionLpfTopHz = 20000.0;
// One-pole coefficients of the form 0.005^(f/rate).
constexpr double kOnePoleBase = 0.005;
// Floor and ceiling reflections: extra path of 0.07 m and 0.135 m.
constexpr double kFloorPathM = 0.07;
constexpr double kCeilingPathM = 0.135;
// Simple rays' colour coefficient follows its target with e^(−1/(5 ms·rate)).
constexpr double kSimpleFollowSec = 0.005;
// −6 dB for rays leaving through an open back the microphone faces.
constexpr double kOpenBackGain = 0.50118723362;
// Output gain against microphone distance: closer is louder. 0.606... = 1/1.65.
constexpr double kOutputGainBase = 1.3;
constexpr double kOutputGainDepth = 0.5;
constexpr double kOutputGainPerMetre = 0.6060606060606061;
constexpr double kOutputGainTrim = 0.97723722095; // −0.2 dB
// Body sections saturate around this offset when saturation is on.
constexpr double kBodySaturationBias = 0.03125;

// Start values of the colour filters (the front entries of their tables).
constexpr FilterSetting kAngleStart{2200.0, 1.4, 7.0};
constexpr double kReflectionStartDb = 6.0;

struct ImageSource
{
    double x, y, sx, s;
};

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}
} // namespace

HornRotor::HornRotor(RotorModel model, MotorNoise::Kind noiseKind)
    : model_(model), zRing_(kZRingSize, 0.0)
{
    if (model_ == RotorModel::Full) noise_.emplace(noiseKind);

    setAmRadius(kDefaultRadiusM);
    fmRadiusM_ = kDefaultRadiusM;
    setMicDistance(kDefaultMicDistanceM);
    micAngleTurns_ = 0.0;
    attenuationExp_ = 1.0;
    attenuationDistanceM_ = kDefaultAttenuationDistanceM;
    decayExp_ = kDefaultDecayExp;
    noiseLevel_ = 1.0;
    staticCutoffHz_ = kDefaultStaticCutoffHz;
    reflectionLpfOctaves_ = kDefaultReflectionLpfOctaves;
    amplitudeFloor_ = 0.0;
    openBackFactor_ = 1.0;
    setFlip(0.0); // the stored flip is 0: nothing happens

    for (int j = 0; j < kRays; ++j)
    {
        angleFilters_[j] = BiquadFilter(kFallbackSampleRateHz, FilterType::Peak,
                                        kAngleStart.frequencyHz, kAngleStart.q, kAngleStart.gainDb);
        // The directivity is the horn's sound: heard from the start.
        angleFilters_[j].setEnabled(true);
        reflectionFilters_[j] =
            BiquadFilter(kFallbackSampleRateHz, FilterType::HighShelf, kHornReflectionShelfHz,
                         kHornReflectionShelfQ, kReflectionStartDb);
    }
    buildBody();
    updateRateCoefficients();
    updateGeometry();
    rebuildFilters();
}

void HornRotor::buildBody() noexcept
{
    const bool full = model_ == RotorModel::Full;
    const int count = full ? kHornBodyFilters : kSimpleHornBodyFilters;
    const int enabled = full ? kHornBodyFilters : kSimpleHornBodyEnabled;
    body_.clear();
    body_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const FilterSetting& s = full ? kHornBody[i] : kSimpleHornBody[i];
        BiquadFilter f(kFallbackSampleRateHz, FilterType::Peak, s.frequencyHz, s.q, s.gainDb);
        f.setSaturationBias(kBodySaturationBias);
        f.setSaturation(0.0);
        f.setEnabled(i < enabled);
        body_.push_back(f);
    }
    bodyCascades_.assign(static_cast<std::size_t>(count / MultiFilter::kStages), MultiFilter{});
    loadBody();
}

void HornRotor::loadBody() noexcept
{
    for (std::size_t c = 0; c < bodyCascades_.size(); ++c)
    {
        const std::size_t i = c * MultiFilter::kStages;
        bodyCascades_[c].load(body_[i], body_[i + 1], body_[i + 2], body_[i + 3]);
    }
}

// ---- Settings ----

void HornRotor::setRotorRate(double rateHz, int factor) noexcept
{
    motor_.setRotorRate(std::min(validSampleRate(rateHz), kMaxRotorRateHz), factor);
    updateRateCoefficients();
    if (noise_) noise_->setSampleRate(motor_.rate());
}

// The pole follows the cutoff at filter updates; its power is worth
// skipping while neither the cutoff nor the rate moved.
void HornRotor::refreshStaticPole() noexcept
{
    const double rate = motor_.rate();
    if (staticCutoffHz_ == staticPoleCutoffHz_ && rate == staticPoleRateHz_) return;
    staticPole_ = std::pow(kOnePoleBase, staticCutoffHz_ / rate);
    staticPoleCutoffHz_ = staticCutoffHz_;
    staticPoleRateHz_ = rate;
}

void HornRotor::updateRateCoefficients() noexcept
{
    const double rate = motor_.rate();
    samplesPerMetre_ = rate * kSecondsPerMetre;
    zDelay1_ = kFloorPathM * samplesPerMetre_;
    zDelay2_ = kCeilingPathM * samplesPerMetre_;
    simpleCoeffFollow_ = std::exp(-1.0 / (kSimpleFollowSec * rate));
    refreshStaticPole();
    setReflectionLpf(reflectionLpfOctaves_);
}

void HornRotor::setMicAngle(double turns) noexcept
{
    micAngleTurns_ = finiteOr(turns, micAngleTurns_);
}

void HornRotor::setMicDistance(double metres) noexcept
{
    micDistanceM_ = finiteOr(metres, micDistanceM_);
    if (noise_) noise_->setDistance(micDistanceM_);
}

void HornRotor::setAmRadius(double metres) noexcept
{
    amRadiusM_ = std::clamp(finiteOr(metres, amRadiusM_), kMinAmRadiusM, kMaxAmRadiusM);
    cabinet_ = cabinetFor(flip_);
}

void HornRotor::setAttenuation(double exponent) noexcept
{
    attenuationExp_ = finiteOr(exponent, attenuationExp_);
}

void HornRotor::setAttenuationDistance(double metres) noexcept
{
    attenuationDistanceM_ =
        std::max(finiteOr(metres, attenuationDistanceM_), kMinAttenuationDistanceM);
}

void HornRotor::setAttenuationDecayExp(double k) noexcept
{
    decayExp_ = finiteOr(k, decayExp_);
}

void HornRotor::setOpenBackMode(int mode) noexcept
{
    openBackMode_ = mode;
}

void HornRotor::setFlip(double sign) noexcept
{
    if (!std::isfinite(sign) || sign == flip_) return;
    flip_ = sign;
    motor_.setPhaseOffset(sign >= 0.0 ? 0.0 : 0.5);
    setAmRadius(amRadiusM_);
    resetState();
    rebuildFilters();
}

void HornRotor::setFmRadius(double metres) noexcept
{
    fmRadiusM_ = finiteOr(metres, fmRadiusM_);
}

void HornRotor::setReflectionCoeff(double r) noexcept
{
    reflectionCoeff_ = finiteOr(r, reflectionCoeff_);
}

void HornRotor::setReflectionLpf(double octaves) noexcept
{
    reflectionLpfOctaves_ = finiteOr(octaves, reflectionLpfOctaves_);
    for (int k = 0; k < kReflectionOrders; ++k)
        reflectionPole_[k] = std::exp(-kTwoPi * kReflectionLpfTopHz *
                                      std::exp2(-k * reflectionLpfOctaves_) / motor_.rate());
}

void HornRotor::setStaticFilterCutoff(double hz) noexcept
{
    staticCutoffHz_ = finiteOr(hz, staticCutoffHz_);
}

void HornRotor::setNoiseLevel(double level) noexcept
{
    noiseLevel_ = finiteOr(level, noiseLevel_);
}

void HornRotor::setAmplitudeFloor(double level) noexcept
{
    amplitudeFloor_ = finiteOr(level, amplitudeFloor_);
}

// ---- Heavy work ----

void HornRotor::updateGeometry() noexcept
{
    view_ = viewMicrophone(micAngleTurns_, micDistanceM_, cabinet_);
    const double x = view_.x, y1 = view_.y1, y2 = view_.y2;

    // Image sources of the walls: back wall (y = 2X), the two side walls, and
    // their combinations up to five reflections deep.
    std::array<ImageSource, kRays> src = {{
        {0.0, 0.0, +1, +1},
        {0.0, 2 * x, +1, -1},
        {2 * y2, 2 * x, -1, -1},
        {-2 * y1, 2 * x, -1, -1},
        {2 * y1 + 2 * y2, 2 * x, +1, -1},
        {-2 * y1 - 2 * y2, 2 * x, +1, -1},
        {2 * y2, 0.0, -1, +1},
        {-2 * y1, 0.0, -1, +1},
    }};
    switch (view_.region)
    {
    case 0:
        src[8] = {6 * y2, 0.0, -1, -1};
        src[9] = {2 * y1 + 4 * y2, 6 * x, -1, -1};
        src[10] = {4 * y1 + 6 * y2, 0.0, -1, -1};
        src[11] = {4 * y1 + 6 * y2, 10 * x, -1, -1};
        break;
    case 1:
        src[8] = {0.0, 6 * x, +1, -1};
        src[9] = {2 * y1 + 4 * y2, 6 * x, -1, -1};
        src[10] = {-4 * y1 - 2 * y2, 6 * x, +1, -1};
        src[11] = {0.0, 10 * x, +1, -1};
        break;
    default:
        src[8] = {-6 * y1, 0.0, -1, +1};
        src[9] = {-4 * y1 - 2 * y2, 6 * x, -1, -1};
        src[10] = {-4 * y1 - 2 * y2, 0.0, -1, +1};
        src[11] = {-6 * y1 - 4 * y2, 10 * x, -1, -1};
        break;
    }
    for (int j = 0; j < kRays; ++j)
        rays_[j] = rayPath(src[j].x, src[j].y, src[j].sx, src[j].s, view_, amRadiusM_);

    buildAttenuationTable(attenuation_, amRadiusM_, attenuationExp_, attenuationDistanceM_,
                          decayExp_);
    const bool full = model_ == RotorModel::Full;
    levelScale_ = levelScaleFor(attenuation_, rays_[0], amRadiusM_, full ? 0.7 : 1.0);
    if (full)
    {
        const bool facesOpenBack =
            view_.region == 1 && openBackMode_ != 0 && flip_ * view_.sideSign < 0.0;
        openBackFactor_ = facesOpenBack ? kOpenBackGain : 1.0;
        const double reach = std::max((micDistanceM_ - 0.35) * kOutputGainPerMetre + 0.1, 0.0);
        outputGain_ =
            (kOutputGainBase - kOutputGainDepth * std::pow(reach, 0.75)) * kOutputGainTrim;
    }
    else
    {
        openBackFactor_ = 1.0;
        outputGain_ = 1.0;
    }
}

void HornRotor::rebuildFilters() noexcept
{
    const double rate = motor_.rate();
    for (BiquadFilter& f : body_)
    {
        f.setSampleRate(rate);
        f.setSnap(false);
    }
    if (model_ == RotorModel::Full)
    {
        for (int j = 0; j < kRays; ++j)
        {
            BiquadFilter& a = angleFilters_[j];
            a.setSampleRate(rate);
            a.setParameters(kAngleStart.frequencyHz, kAngleStart.q, kAngleStart.gainDb);
            a.setSnap(false);
            BiquadFilter& r = reflectionFilters_[j];
            r.setSampleRate(rate);
            r.setParameters(kHornReflectionShelfHz, kHornReflectionShelfQ, kReflectionStartDb);
            r.setSnap(false);
            r.setEnabled(true);
        }
    }
    loadBody();
    for (MultiFilter& c : bodyCascades_)
        c.clear();
    reflectionState_.fill(0.0);
    simpleState_.fill(0.0);
    restartNoise();
}

void HornRotor::resetState() noexcept
{
    reflectionState_.fill(0.0);
    simpleState_.fill(0.0);
    staticState_ = 0.0;
    ring_.clear();
    std::fill(zRing_.begin(), zRing_.end(), 0.0);
    for (int j = 0; j < kRays; ++j)
    {
        angleFilters_[j].jumpToTarget();
        reflectionFilters_[j].jumpToTarget();
    }
    for (BiquadFilter& f : body_)
        f.jumpToTarget();
    for (MultiFilter& c : bodyCascades_)
        c.clear();
    restartNoise();
}

void HornRotor::clearFilterHistory(HistoryClear which) noexcept
{
    for (int j = 0; j < kRays; ++j)
    {
        angleFilters_[j].clearHistory(which);
        reflectionFilters_[j].clearHistory(which);
    }
    for (BiquadFilter& f : body_)
        f.clearHistory(which);
}

void HornRotor::restartNoise() noexcept
{
    if (!noise_) return;
    noise_->setSampleRate(motor_.rate());
    noise_->setDistance(micDistanceM_);
}

// ---- Read-back ----

HornRotor::Point HornRotor::micPosition() const noexcept
{
    return micPositionFor(micAngleTurns_, micDistanceM_, amRadiusM_);
}

double HornRotor::attenuationAt(double d) const noexcept
{
    return attenuationTableAt(attenuation_, d);
}

// ---- Per sample ----

inline HornRotor::RaySample HornRotor::lookRay(int j, unsigned w) const noexcept
{
    // The mouth when the sound now arriving along this ray left it.
    const MouthView mouth = ring_.mouthAlong(rays_[j], w, samplesPerMetre_);
    // Directivity runs against the horn's sense of rotation.
    const double colour = 1.0 - frac(mouth.angle * kInvTwoPi + 0.25);
    return {mouth.projection, colour};
}

inline double HornRotor::rayDelay(int j, double projection) const noexcept
{
    return rayDelaySamples(model_, projection, rays_[j].distanceM, fmRadiusM_, micDistanceM_,
                           samplesPerMetre_);
}

inline double HornRotor::rayLevel(int j, double projection) const noexcept
{
    const double path = amRadiusM_ * projection + rays_[j].distanceM;
    const double level = attenuationAlong(attenuation_, path, amRadiusM_) * levelScale_;
    return model_ == RotorModel::Full ? std::max(level, amplitudeFloor_) : level;
}

inline HornRotor::RayFeed HornRotor::feedRay(int j, unsigned w) const noexcept
{
    const RaySample s = lookRay(j, w);
    return {ring_.read(w, rayDelay(j, s.projection)), rayLevel(j, s.projection), s.colour};
}

inline void HornRotor::redesignRay(int j, double colour) noexcept
{
    const CircularPosition a =
        circularPosition(colour * kHornDirectivitySteps, kHornDirectivitySteps);
    const FilterSetting& lo = kHornDirectivity[a.i];
    const FilterSetting& hi = kHornDirectivity[a.j];
    angleFilters_[j].setParameters((1.0 - a.t) * lo.frequencyHz + a.t * hi.frequencyHz,
                                   (1.0 - a.t) * lo.q + a.t * hi.q,
                                   (1.0 - a.t) * lo.gainDb + a.t * hi.gainDb);
    const CircularPosition r =
        circularPosition(colour * kHornReflectionSteps, kHornReflectionSteps);
    reflectionFilters_[j].setParameters(kHornReflectionShelfHz, kHornReflectionShelfQ,
                                        (1.0 - r.t) * kHornReflectionGainDb[r.i] +
                                            r.t * kHornReflectionGainDb[r.j]);
}

inline double HornRotor::filterRay(int j, const RayFeed& feed, double orderGain) noexcept
{
    return reflectionFilters_[j].process(angleFilters_[j].process(feed.x)) * feed.level * orderGain;
}

inline double HornRotor::simpleRay(int j, const RayFeed& feed, double orderGain,
                                   bool updateFilters) noexcept
{
    if (updateFilters)
    {
        const CircularPosition c =
            circularPosition(feed.colour * kSimpleHornLowPassSteps, kSimpleHornLowPassSteps);
        const double hz = (1.0 - c.t) * kSimpleHornLowPassHz[c.i] + c.t * kSimpleHornLowPassHz[c.j];
        simpleTarget_[j] = std::pow(kOnePoleBase, hz / motor_.rate());
    }
    // The coefficient follows its target almost at once (the factor is the
    // part of the gap closed each sample).
    simpleCoeff_[j] = (simpleTarget_[j] - simpleCoeff_[j]) * simpleCoeffFollow_ + simpleCoeff_[j];
    simpleState_[j] = onePoleLowPass(simpleState_[j], feed.x, simpleCoeff_[j]);
    return simpleState_[j] * feed.level * orderGain;
}

inline double HornRotor::reflected(int j, double value, int order) noexcept
{
    reflectionState_[j] = onePoleLowPass(reflectionState_[j], value, reflectionPole_[order]);
    return reflectionState_[j];
}

inline double HornRotor::staticLevel() const noexcept
{
    const double level =
        attenuationAlong(attenuation_, rays_[0].distanceM, amRadiusM_) * levelScale_;
    return model_ == RotorModel::Full ? std::max(level, amplitudeFloor_) : level;
}

inline double HornRotor::staticRay(double increment, bool updateFilters) noexcept
{
    const unsigned w = ring_.index();
    const double d = rays_[0].distanceM;
    const bool full = model_ == RotorModel::Full;
    // The simple model's static path is measured from the microphone.
    const double delay =
        clampDelay((full ? d : d - (micDistanceM_ - fmRadiusM_)) * samplesPerMetre_);
    const double level = staticLevel();
    const double x = ring_.read(w, delay);
    if (updateFilters) refreshStaticPole();
    staticState_ = onePoleLowPass(staticState_, x, staticPole_);
    if (noise_)
    {
        // The player reads its rotation noise against the horn's sense.
        const double phase = 1.0 - ring_.phaseBefore(w, delay);
        noise_->update(level * noiseLevel_, phase, micAngleTurns_, increment);
    }
    return staticState_ * gains_.staticRay * level;
}

double HornRotor::processFull(double x) noexcept
{
    ring_.write(x, motor_.step());
    const double increment = motor_.increment();
    const bool update = (sampleCounter_ & motor_.filterUpdateMask()) == 0;
    const double r = reflectionCoeff_;
    const double r2 = r * r;
    const double r3 = r2 * r;
    const double r4 = r3 * r;
    const double r5 = r4 * r;
    const double ob = openBackFactor_;
    const HornRayGains& g = gains_;
    const unsigned w = ring_.index();

    // One of the two side walls (6 or 7), whichever the microphone sees
    // past; none in between.
    const int side = view_.region == 0 ? 6 : (view_.region == 2 ? 7 : -1);
    std::array<RayFeed, kRays> feed;
    for (int j = 0; j < kRays; ++j)
        if ((j != 6 && j != 7) || j == side) feed[j] = feedRay(j, w);
    if (update)
        for (int j = 0; j < kRays; ++j)
            if ((j != 6 && j != 7) || j == side) redesignRay(j, feed[j].colour);

    double sum = filterRay(0, feed[0], 1.0) * g.front;
    if (side >= 0) sum += reflected(side, filterRay(side, feed[side], r) * g.backSides, 0);
    sum += reflected(1, filterRay(1, feed[1], r * ob) * g.backSides, 0);
    sum += reflected(2, filterRay(2, feed[2], r2 * ob) * g.backRight, 1);
    sum += reflected(3, filterRay(3, feed[3], r2 * ob) * g.backLeft, 1);
    sum += reflected(4, filterRay(4, feed[4], r3 * ob) * g.lbr, 2);
    sum += reflected(5, filterRay(5, feed[5], r3 * ob) * g.rbl, 2);
    sum += reflected(8, filterRay(8, feed[8], r4) * g.misc, 3);
    sum += reflected(9, filterRay(9, feed[9], r4) * g.misc, 3);
    sum += reflected(10, filterRay(10, feed[10], r5) * g.misc, 4);
    sum += reflected(11, filterRay(11, feed[11], r5) * g.misc, 4);
    sum += staticRay(increment, update);

    // Floor and ceiling: two delayed copies of the whole ray sum.
    zRing_[zIndex_] = sum;
    const double taps = zTap(zDelay1_) + zTap(zDelay2_);
    double y = sum + g.zAxis * r2 * taps;
    for (MultiFilter& c : bodyCascades_)
        y = c.processLinear(y);

    ++sampleCounter_;
    ring_.advance();
    zIndex_ = (zIndex_ + 1) & kZRingMask;
    return y * outputGain_;
}

inline double HornRotor::zTap(double delaySamples) const noexcept
{
    double pos = static_cast<double>(zIndex_) - delaySamples;
    if (pos < 0.0) pos += kZRingSize;
    const unsigned i = static_cast<unsigned>(pos);
    const double t = pos - i;
    return zRing_[i & kZRingMask] * (1.0 - t) + zRing_[(i + 1) & kZRingMask] * t;
}

double HornRotor::processSimple(double x) noexcept
{
    ring_.write(x, motor_.stepUnguarded());
    const bool update = (sampleCounter_ & motor_.filterUpdateMask()) == 0;
    const double r = reflectionCoeff_;
    const HornRayGains& g = gains_;

    const unsigned w = ring_.index();
    const int side = view_.region == 0 ? 6 : (view_.region == 2 ? 7 : -1);
    // Every look first, as in processFull.
    const RayFeed front = feedRay(0, w);
    const RayFeed back = feedRay(1, w);
    const RayFeed sideFeed = side >= 0 ? feedRay(side, w) : RayFeed{};

    double sum = simpleRay(0, front, 1.0, update) * g.front;
    if (side >= 0) sum += reflected(side, simpleRay(side, sideFeed, r, update) * g.backSides, 0);
    sum += reflected(1, simpleRay(1, back, r, update) * g.backSides, 0);
    sum += staticRay(0.0, update);
    double y = sum;
    for (MultiFilter& c : bodyCascades_)
        y = c.processLinear(y);

    ++sampleCounter_;
    ring_.advance();
    return y;
}

HornRotor::RayTap HornRotor::probeRay(int j) const noexcept
{
    if (j < 0 || j >= kRays) return {0.0, 0.0};
    const RaySample s = lookRay(j, ring_.lastIndex());
    return {rayDelay(j, s.projection), rayLevel(j, s.projection)};
}
