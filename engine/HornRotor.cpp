/*
 * Implements the horn rotor. The constructor builds the per-ray colour filters and the body
 * sections, then sets the rate coefficients, the geometry and the filters, in that order.
 * updateGeometry places twelve image sources, with the four deepest chosen by the microphone's
 * region. processFull filters each ray and weights it by the reflection coefficient raised to its
 * wall count. It adds the static ray and two delayed floor and ceiling copies, then runs the body
 * cascades. processSimple skips the per-ray filters, the floor and ceiling taps and the output
 * gain.
 */
#include "engine/HornRotor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Floor and ceiling reflections: extra path of 0.07 m and 0.135 m.
constexpr double kFloorPathM = 0.07;
constexpr double kCeilingPathM = 0.135;
// −6 dB for rays leaving through an open back the microphone faces.
constexpr double kOpenBackGain = 0.50118723362;
// Output gain against microphone distance: closer is louder. 0.606... = 1/1.65.
constexpr double kOutputGainBase = 1.3;
constexpr double kOutputGainDepth = 0.5;
constexpr double kOutputGainPerMetre = 0.6060606060606061;
constexpr double kOutputGainTrim = 0.97723722095; // −0.2 dB

// Start values of the colour filters (the front entries of their tables).
constexpr FilterSetting kAngleStart{2200.0, 1.4, 7.0};
constexpr double kReflectionStartDb = 6.0;
} // namespace

HornRotor::HornRotor(RotorModel model, MotorNoise::Kind noiseKind)
    : RotorCore(model, RotorSense::Horn, noiseKind), zRing_(kZRingSize, 0.0)
{
    // The reflection shelves are not enabled here; rebuildFilters enables them, and only in the
    // full model.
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
    // The body must exist before rebuildFilters sets its rate and reloads the cascades from it.
    buildBody();
    updateRateCoefficients();
    updateGeometry();
    rebuildFilters();
}

void HornRotor::buildBody() noexcept
{
    const bool full = model_ == RotorModel::Full;
    // The simple model builds kSimpleHornBodyFilters sections but enables only the first
    // kSimpleHornBodyEnabled; the disabled ones still hold their place in a cascade.
    const int count = full ? kHornBodyFilters : kSimpleHornBodyFilters;
    const int enabled = full ? kHornBodyFilters : kSimpleHornBodyEnabled;
    body_.clear();
    // Reserved to the exact count, so push_back below does not reallocate.
    body_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const FilterSetting& s = full ? kHornBody[i] : kSimpleHornBody[i];
        BiquadFilter f(kFallbackSampleRateHz, FilterType::Peak, s.frequencyHz, s.q, s.gainDb);
        f.setSaturationBias(rotor::kBodySaturationBias);
        f.setSaturation(0.0);
        f.setEnabled(i < enabled);
        body_.push_back(f);
    }
    // Integer division: any sections beyond the last whole group of kStages get no cascade.
    bodyCascades_.assign(static_cast<std::size_t>(count / MultiFilter::kStages), MultiFilter{});
    loadBody();
}

void HornRotor::loadBody() noexcept
{
    for (std::size_t c = 0; c < bodyCascades_.size(); ++c)
    {
        const std::size_t i = c * MultiFilter::kStages;
        // Cascade c takes four consecutive sections, starting at c × kStages.
        bodyCascades_[c].load(body_[i], body_[i + 1], body_[i + 2], body_[i + 3]);
    }
}

// ---- Settings ----

void HornRotor::updateRateCoefficients() noexcept
{
    updateCommonRateCoefficients();
    // Fractional sample delays read by zTap; they have to stay under the 512-entry ring for the
    // taps to read past samples.
    zDelay1_ = kFloorPathM * samplesPerMetre_;
    zDelay2_ = kCeilingPathM * samplesPerMetre_;
}

// ---- Heavy work ----

void HornRotor::updateGeometry() noexcept
{
    const MicrophoneView& view = viewCabinet();
    const double x = view.x, y1 = view.y1, y2 = view.y2;

    // Image sources of the walls: back wall (y = 2X), the two side walls, and
    // their combinations up to five reflections deep.
    std::array<rotor::ImageSource, kRays> src = {{
        {0.0, 0.0, +1, +1},
        {0.0, 2 * x, +1, -1},
        {2 * y2, 2 * x, -1, -1},
        {-2 * y1, 2 * x, -1, -1},
        {2 * y1 + 2 * y2, 2 * x, +1, -1},
        {-2 * y1 - 2 * y2, 2 * x, +1, -1},
        {2 * y2, 0.0, -1, +1},
        {-2 * y1, 0.0, -1, +1},
    }};
    // The region picks the four deeper images: region 0 builds them from multiples of y2, the
    // default case mostly from negative multiples of y1.
    switch (view.region)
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
    const bool full = model_ == RotorModel::Full;
    placeRays(src, full ? 0.7 : 1.0);
    if (full)
    {
        // The open-back loss applies only in region 1, with a non-zero mode, and when flip_ and
        // the view's side sign have opposite signs; then factor 0.501 (−6 dB) goes on the
        // back-wall family of rays.
        const bool facesOpenBack =
            view_.region == 1 && openBackMode_ != 0 && flip_ * view_.sideSign < 0.0;
        openBackFactor_ = facesOpenBack ? kOpenBackGain : 1.0;
        // Example: a 1.0 m distance gives reach 0.65 × 0.606 + 0.1 = 0.494, 0.494^0.75 = 0.589,
        // gain (1.3 − 0.295) × 0.977 = 0.983; at 0.35 m reach is 0.1 and the gain is 1.184.
        const double reach = std::max((micDistanceM_ - 0.35) * kOutputGainPerMetre + 0.1, 0.0);
        outputGain_ =
            (kOutputGainBase - kOutputGainDepth * std::pow(reach, 0.75)) * kOutputGainTrim;
    }
    else
    {
        // The simple model has no open-back loss and unity output gain.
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
        // Snap off: from here on, new designs glide instead of jumping.
        f.setSnap(false);
    }
    if (model_ == RotorModel::Full)
    {
        for (int j = 0; j < kRays; ++j)
        {
            BiquadFilter& a = angleFilters_[j];
            a.setSampleRate(rate);
            // The colour filters restart from the table's front entries, so later glides begin
            // from the same design whatever came before.
            a.setParameters(kAngleStart.frequencyHz, kAngleStart.q, kAngleStart.gainDb);
            a.setSnap(false);
            BiquadFilter& r = reflectionFilters_[j];
            r.setSampleRate(rate);
            r.setParameters(kHornReflectionShelfHz, kHornReflectionShelfQ, kReflectionStartDb);
            r.setSnap(false);
            r.setEnabled(true);
        }
    }
    // Reloaded after the rate change so the cascades take the redesigned coefficients, then
    // cleared.
    loadBody();
    for (MultiFilter& c : bodyCascades_)
        c.clear();
    reflectionState_.fill(0.0);
    simpleState_.fill(0.0);
    restartNoise();
}

void HornRotor::resetState() noexcept
{
    resetCommonState();
    std::fill(zRing_.begin(), zRing_.end(), 0.0);
    for (int j = 0; j < kRays; ++j)
    {
        // Jumps any glide to its end, so nothing keeps sliding after a reset.
        angleFilters_[j].jumpToTarget();
        reflectionFilters_[j].jumpToTarget();
    }
    for (BiquadFilter& f : body_)
        f.jumpToTarget();
    for (MultiFilter& c : bodyCascades_)
        c.clear();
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

// ---- Per sample ----

inline void HornRotor::redesignRay(int j, double colour) noexcept
{
    // colour is scaled to the table; circularPosition gives two entries i and j and the fraction t
    // between them. Frequency, Q and gain are each blended linearly.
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
    // The directivity peak runs first, then the reflection shelf, then the feed level and the
    // order gain.
    return reflectionFilters_[j].process(angleFilters_[j].process(feed.x)) * feed.level * orderGain;
}

inline double HornRotor::staticLevel() const noexcept
{
    // The level comes from the attenuation table at the front ray's distance; the full model never
    // goes below the amplitude clip.
    const double level =
        attenuationAlong(attenuation_, rays_[kFrontRay].distanceM, amRadiusM_) * levelScale_;
    return model_ == RotorModel::Full ? std::max(level, amplitudeFloor_) : level;
}

inline double HornRotor::staticRay(double increment, bool updateFilters) noexcept
{
    const double d = rays_[kFrontRay].distanceM;
    const bool full = model_ == RotorModel::Full;
    // The simple model's static path is measured from the microphone.
    const double delay =
        clampDelay((full ? d : d - (micDistanceM_ - fmRadiusM_)) * samplesPerMetre_);
    const double level = staticLevel();
    return staticPath(delay, level, increment, updateFilters) * gains_.staticRay * level;
}

double HornRotor::processFull(double x) noexcept
{
    // The full model steps the motor with a guard; the simple model uses stepUnguarded.
    ring_.write(x, motor_.step());
    const double increment = motor_.increment();
    const bool update = filterUpdateDue();
    // One power of r per wall a ray meets. Example: r = 0.5 and ob = 0.501 give the back ray 0.251
    // and each back-side ray 0.125. ob weights only rays 1 to 5, not the side-wall or deep rays.
    const double r = reflectionCoeff_;
    const double r2 = r * r;
    const double r3 = r2 * r;
    const double r4 = r3 * r;
    const double r5 = r4 * r;
    const double ob = openBackFactor_;
    const HornRayGains& g = gains_;
    RayFeeds feed;
    // side is the index of the one side-wall ray in view, or negative when neither is; that ray
    // takes the backSides gain and first-order r.
    const int side = feedRays(feed, update);

    double sum = filterRay(kFrontRay, feed[kFrontRay], 1.0) * g.front;
    if (side >= 0) sum += wallRay(side, feed, r, g.backSides, 0);
    sum += wallRay(kBackRay, feed, r * ob, g.backSides, 0);
    sum += wallRay(kBackSideRayA, feed, r2 * ob, g.backRight, 1);
    sum += wallRay(kBackSideRayB, feed, r2 * ob, g.backLeft, 1);
    sum += wallRay(kThreeWallRayA, feed, r3 * ob, g.lbr, 2);
    sum += wallRay(kThreeWallRayB, feed, r3 * ob, g.rbl, 2);
    sum += wallRay(kDeepRays, feed, r4, g.misc, 3);
    sum += wallRay(kDeepRays + 1, feed, r4, g.misc, 3);
    sum += wallRay(kDeepRays + 2, feed, r5, g.misc, 4);
    sum += wallRay(kDeepRays + 3, feed, r5, g.misc, 4);
    sum += staticRay(increment, update);

    // Floor and ceiling: two delayed copies of the whole ray sum.
    zRing_[zIndex_] = sum;
    const double taps = zTap(zDelay1_) + zTap(zDelay2_);
    double y = sum + g.zAxis * r2 * taps;
    for (MultiFilter& c : bodyCascades_)
        y = c.processLinear(y);

    advanceSample();
    // The mask wraps the index because the ring size, 512, is a power of two.
    zIndex_ = (zIndex_ + 1) & kZRingMask;
    return y * outputGain_;
}

inline double HornRotor::zTap(double delaySamples) const noexcept
{
    // Example: zIndex_ 3 and delay 10.25 give pos −7.25, wrapped to 504.75; the result is 0.25 ×
    // ring[504] + 0.75 × ring[505].
    double pos = static_cast<double>(zIndex_) - delaySamples;
    if (pos < 0.0) pos += kZRingSize;
    const unsigned i = static_cast<unsigned>(pos);
    const double t = pos - i;
    return zRing_[i & kZRingMask] * (1.0 - t) + zRing_[(i + 1) & kZRingMask] * t;
}

double HornRotor::processSimple(double x) noexcept
{
    ring_.write(x, motor_.stepUnguarded());
    const bool update = filterUpdateDue();
    double sum = simpleRays(gains_.front, gains_.backSides, update);
    // The static ray gets a zero increment here, and the result leaves without floor and ceiling
    // taps or an output gain.
    sum += staticRay(0.0, update);
    double y = sum;
    for (MultiFilter& c : bodyCascades_)
        y = c.processLinear(y);

    advanceSample();
    return y;
}
