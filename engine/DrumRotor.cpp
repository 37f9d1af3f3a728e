/*
 * Runs the drum rotor: input passes through the four-filter body cascade into the rotor ring, each
 * ray is read back at its delay, its part below the splitter is taken off by a one-pole low-pass,
 * and the rest goes through that ray's colour low-pass before the rays are summed by their gains.
 * The full model also splits the static ray and keeps its low band in lowOutput_, weighted by the
 * summed gains of the rays in use; the simple model writes no low band. splitterPole_ depends on
 * motor_.rate(), so the splitter is recomputed whenever rate coefficients or filters are rebuilt.
 * The constructor runs rate coefficients, geometry and filters in that order.
 */
#include "engine/DrumRotor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Written into splitterHz_ before the first setSplitterFrequency call, so finiteOr always has a
// finite previous value to fall back on.
constexpr double kDefaultSplitterHz = 200.0;
// The drum's colour filters start at the front entry of their table.
constexpr double kColourStartHz = 1600.0;
// Matches entry 0 of kDrumColour (1600 Hz, Q 1.2), so an unmoved colour filter already sits on the
// table.
constexpr double kColourStartQ = 1.2;
} // namespace

// Filters are built at kFallbackSampleRateHz; rebuildFilters at the end moves them to the motor's
// rate.
DrumRotor::DrumRotor(RotorModel model) : RotorCore(model, RotorSense::Drum, MotorNoise::Kind::Drum)
{
    splitterHz_ = kDefaultSplitterHz;
    // The body filters are only configured here; the cascade that actually runs per sample is
    // loaded from them in rebuildFilters.
    for (int i = 0; i < kDrumBodyFilters; ++i)
    {
        const TypedFilterSetting& s = kDrumBody[i];
        body_[i] = BiquadFilter(kFallbackSampleRateHz, s.type, s.frequencyHz, s.q, s.gainDb);
        body_[i].setSaturationBias(rotor::kBodySaturationBias);
        body_[i].setEnabled(true);
    }
    // One colour low-pass per ray; redesignRay later moves each along the colour table.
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

void DrumRotor::updateRateCoefficients() noexcept
{
    // Shared rotor coefficients first, then the splitter pole, which is derived from
    // motor_.rate().
    updateCommonRateCoefficients();
    setSplitterFrequency(splitterHz_);
}

void DrumRotor::setSplitterFrequency(double hz) noexcept
{
    // A non-finite hz keeps the previous frequency.
    splitterHz_ = rotor::finiteOr(hz, splitterHz_);
    // Pole = exp(-2π·f/rate); for 200 Hz at 48000 Hz that is exp(-0.02618) ≈ 0.9742.
    splitterPole_ = std::exp(-rotor::kTwoPi * splitterHz_ / motor_.rate());
}

void DrumRotor::setFilterSaturation(double amount) noexcept
{
    // A non-finite amount changes nothing, not even the cascade.
    if (!std::isfinite(amount)) return;
    for (BiquadFilter& f : body_)
        f.setSaturation(amount);
    // Reloads the cascade so the new saturation reaches the filters run in process, not just
    // body_.
    bodyCascade_.load(body_[0], body_[1], body_[2], body_[3]);
}

// ---- Heavy work ----

void DrumRotor::updateGeometry() noexcept
{
    const MicrophoneView& view = viewCabinet();
    // Each image is the microphone mirrored in its walls: a side wall shifts the first coordinate
    // by twice its distance (2·y2 or -2·y1) and flips its sign, the back wall shifts the second by
    // 2·x and flips it, and the corner images combine both.
    const double x = view.x, y1 = view.y1, y2 = view.y2;
    // Direct, the two side walls, the back wall, and back wall plus a side.
    const std::array<rotor::ImageSource, kRays> src = {{
        {0.0, 0.0, +1, +1},
        {2 * y2, 0.0, -1, +1},
        {-2 * y1, 0.0, -1, +1},
        {0.0, 2 * x, +1, -1},
        {2 * y2, 2 * x, -1, -1},
        {-2 * y1, 2 * x, -1, -1},
    }};
    placeRays(src, 0.7);
}

void DrumRotor::rebuildFilters() noexcept
{
    const double rate = motor_.rate();
    for (BiquadFilter& f : body_)
    {
        // Every filter gets the motor's current rate and has its snap turned off.
        f.setSampleRate(rate);
        f.setSnap(false);
    }
    for (BiquadFilter& f : colourFilters_)
    {
        f.setSampleRate(rate);
        f.setSnap(false);
    }
    // Reloaded after the body filters change rate, then cleared, so the running cascade starts
    // silent at the new coefficients.
    bodyCascade_.load(body_[0], body_[1], body_[2], body_[3]);
    bodyCascade_.clear();
    // The splitter pole depends on the rate, so it must follow the rate change.
    setSplitterFrequency(splitterHz_);
    sampleCounter_ = 0;
    restartNoise();
}

void DrumRotor::resetState() noexcept
{
    // Zeroes the splitter states and lowOutput_ too, so no old low band leaks out after a reset.
    resetCommonState();
    splitState_.fill(0.0);
    staticSplitState_ = 0.0;
    lowOutput_ = 0.0;
    for (BiquadFilter& f : colourFilters_)
        f.jumpToTarget();
    for (BiquadFilter& f : body_)
        f.jumpToTarget();
    bodyCascade_.clear();
}

void DrumRotor::clearFilterHistory(HistoryClear which) noexcept
{
    for (BiquadFilter& f : colourFilters_)
        f.clearHistory(which);
    for (BiquadFilter& f : body_)
        f.clearHistory(which);
}

// ---- Per sample ----

inline void DrumRotor::redesignRay(int j, double colour) noexcept
{
    // Maps colour in [0, 1) onto the 18-step table; lo, hi and t come from circularPosition, and
    // frequency and Q are blended linearly: t = 0.25 between {900, 0.31} and {900, 0.32} gives 900
    // Hz with Q 0.3125.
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
    // Subtracting the ray's own low-pass leaves only the band above splitterHz_; each ray keeps
    // its own splitState_ entry so rays with different delays don't share a filter state.
    const double high = feed.x - splitState_[j];
    return colourFilters_[j].process(high) * feed.level * orderGain;
}

inline double DrumRotor::staticRay(double increment, bool updateFilters) noexcept
{
    const double d = rays_[kFrontRay].distanceM;
    const bool full = model_ == RotorModel::Full;
    // The simple model's static path is measured from the microphone.
    const double delay = clampDelay((full ? d : d - micDistanceM_) * samplesPerMetre_);
    // The static ray's level falls off along the front ray's distance.
    const double level = attenuationAlong(attenuation_, d, amRadiusM_) * levelScale_;
    return staticPath(delay, level, increment, updateFilters) * level;
}

double DrumRotor::processFull(double x) noexcept
{
    const double phase = motor_.step();
    ring_.write(bodyCascade_.process(x), phase);
    const double increment = motor_.increment();
    // One update decision per sample, shared by every ray and the static ray.
    const bool update = filterUpdateDue();
    const double r = reflectionCoeff_;
    // Back-side rays hit two walls, so they use r², the single-wall rays use r.
    const double r2 = r * r;
    const DrumRayGains& g = gains_;

    RayFeeds feed;
    // side is the side-wall ray the microphone sees, or negative when it sees neither.
    const int side = feedRays(feed, update);

    double sum = filterRay(kFrontRay, feed[kFrontRay], 1.0) * g.front;
    // gains sums the gains of the rays actually used; with front 1, backSides 0.5, ray3 0.2, ray4
    // 0.2 it is 2.4 with a side ray and 1.9 without.
    double gains = g.front;
    if (side >= 0)
    {
        sum += wallRay(side, feed, r, g.backSides, 0);
        gains += g.backSides;
    }
    sum += wallRay(kBackRay, feed, r, g.backSides, 0);
    sum += wallRay(kBackSideRayA, feed, r2, g.ray3, 1);
    sum += wallRay(kBackSideRayB, feed, r2, g.ray4, 1);
    gains += g.backSides + g.ray3 + g.ray4;
    const double s = staticRay(increment, update);

    // Called once, after every read of this sample.
    advanceSample();

    // The static ray's low band leaves separately, weighted by the rays in use.
    staticSplitState_ = onePoleLowPass(staticSplitState_, s, splitterPole_);
    // The static low band is scaled by lowStatic and the gains sum; with lowStatic 0.5 and gains
    // 2.4 it leaves at 1.2 times the low-passed static signal.
    lowOutput_ = staticSplitState_ * g.lowStatic * gains;
    // Only the static ray's high part goes to the main output; its low band goes out through
    // lowOutput().
    return (s - staticSplitState_) * g.staticRay + sum;
}

double DrumRotor::processSimple(double x) noexcept
{
    const double phase = motor_.stepUnguarded();
    ring_.write(bodyCascade_.process(x), phase);
    const bool update = filterUpdateDue();
    const double sum = simpleRays(gains_.front, gains_.backSides, update);
    // The simple model passes an increment of 0 to the static path.
    const double s = staticRay(0.0, update);
    advanceSample();
    // No splitter here: the whole static ray is mixed in and lowOutput_ is left as it was.
    return s * gains_.staticRay + sum;
}
