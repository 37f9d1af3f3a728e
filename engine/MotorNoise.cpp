#include "engine/MotorNoise.h"

#include "engine/CubicReaders.h"
#include "engine/MotorNoiseTables.h"
#include "engine/SampleRate.h"

#include <cmath>

namespace
{
// Below kLowSpeedRevPerSec only the motor loop sounds (rising with the square
// of the speed); from kHighSpeedRevPerSec up only the rotation noise.
constexpr double kLowSpeedRevPerSec = 0.78;
constexpr double kHighSpeedRevPerSec = 7.5;

// Horn: the motor loop has faded out by 40 % of the way between the
// thresholds (gain (1 - 2.5·x)²).
constexpr double kHornLoopFadeSpan = 2.5;

// The click plays 12 dB under its volume setting.
constexpr double kClickGain = 0.25118864315;

// The drum's moving filters are redesigned at most every 16 player samples,
// as the rotors do with their angle filters; the glide smooths the steps.
constexpr int kDrumFilterInterval = 16;

// Per-kind scales of the level-curve values; the horn players are louder
// because their table sits behind a narrow band-pass.
struct Scales
{
    double slow, fast, click, accel;
    double bandPassHz, qPerMetre, qOffset; // output band-pass Q = qPerMetre·d + qOffset
    double distanceExponent;               // gain (0.3 m / d)^exponent
    double rotationOffset;                 // turns
};
constexpr Scales kHornLeftScales{5.01187233627, 6.3095734448, 0.99763115748,
                                 1.99053585276, 1100.0,       0.25,
                                 0.05,          0.25,         -0.125 / kHornRotationRevolutions};
// The right horn reads the same rotation table 8 revolutions later, which
// decorrelates the two horn microphones.
constexpr Scales kHornRightScales{5.01187233627, 6.3095734448, 0.99763115748,
                                  1.99053585276, 1100.0,       0.25,
                                  0.05,          0.25,         7.875 / kHornRotationRevolutions};
constexpr Scales kDrumScales{0.70794578438, 1.0,    0.06294627058,
                             0.12559432155, 1000.0, 0.12,
                             0.005,         0.1,    -0.125 / kDrumRotationRevolutions};
constexpr double kReferenceDistanceM = 0.3;

constexpr double kDrumLoopLowPassHz = 18000.0;
constexpr double kDrumShelfStartHz = 2000.0;
constexpr double kDrumShelfBaseHz = 3500.0;
constexpr double kDrumShelfSpanHz = 9500.0;
constexpr double kDrumShelfCutDb = 12.0;
constexpr double kDrumLoopCutoffExponent = 0.06;
// The drum loop turns once for every five drum turns.
constexpr double kDrumLoopTurnsPerTurn = 1.0 / kDrumLoopRevolutions;

const Scales& scalesOf(MotorNoise::Kind kind)
{
    switch (kind)
    {
    case MotorNoise::Kind::HornLeft:
        return kHornLeftScales;
    case MotorNoise::Kind::HornRight:
        return kHornRightScales;
    case MotorNoise::Kind::Drum:
        break;
    }
    return kDrumScales;
}

bool isHorn(MotorNoise::Kind kind)
{
    return kind != MotorNoise::Kind::Drum;
}
} // namespace

MotorNoise::MotorNoise(Kind kind)
    : kind_(kind), rotationOffset_(scalesOf(kind).rotationOffset),
      bandPass_(kFallbackSampleRateHz, FilterType::BandPass, scalesOf(kind).bandPassHz,
                scalesOf(kind).qOffset, 0.0),
      loopLowPass_(kFallbackSampleRateHz, FilterType::LowPass2, kDrumLoopLowPassHz, 0.7, 0.0),
      rotationHighShelf_(kFallbackSampleRateHz, FilterType::HighShelf, kDrumShelfStartHz, 0.707,
                         0.0)
{
    bandPass_.setEnabled(true);
    loopLowPass_.setEnabled(true);
    rotationHighShelf_.setEnabled(true);
    setSampleRate(kFallbackSampleRateHz);
    reset(); // start on the 1 m design rather than glide there
}

void MotorNoise::setSampleRate(double rateHz)
{
    rateHz_ = validSampleRate(rateHz);
    invRate_ = 1.0 / rateHz_;
    step_ = kNoiseTableRateHz * invRate_;
    lowSpeed_ = kLowSpeedRevPerSec * invRate_;
    highSpeed_ = kHighSpeedRevPerSec * invRate_;
    loopPos_ = 0.0;
    rotPhase_ = 0.0;
    clickOn_ = false;
    filterCounter_ = 0;
    designedX_ = -1.0;
    for (BiquadFilter* f : {&bandPass_, &loopLowPass_, &rotationHighShelf_})
    {
        f->setSampleRate(rateHz_);
        f->setSnap(false);
    }
    setDistance(distanceM_);
}

void MotorNoise::setDistance(double distanceM)
{
    if (!std::isfinite(distanceM) || distanceM <= 0.0) return;
    const Scales& s = scalesOf(kind_);
    distanceM_ = distanceM;
    distanceGain_ = std::pow(kReferenceDistanceM / distanceM, s.distanceExponent);
    bandPass_.setQ(s.qPerMetre * distanceM + s.qOffset);
}

void MotorNoise::setSlowVolume(double k)
{
    slowVolume_ = k * scalesOf(kind_).slow;
}

void MotorNoise::setFastVolume(double k)
{
    fastVolume_ = k * scalesOf(kind_).fast;
}

void MotorNoise::setClickVolume(double k)
{
    clickVolume_ = k * scalesOf(kind_).click;
}

void MotorNoise::setAccelVolume(double k)
{
    accelVolume_ = k * scalesOf(kind_).accel;
}

void MotorNoise::reset()
{
    loopPos_ = 0.0;
    rotPhase_ = 0.0;
    clickOn_ = false;
    clickPos_ = 0.0;
    filterCounter_ = 0;
    output_ = 0.0;
    for (BiquadFilter* f : {&bandPass_, &loopLowPass_, &rotationHighShelf_})
    {
        f->jumpToTarget();
        f->reset();
    }
}

void MotorNoise::triggerClick()
{
    clickOn_ = true;
    clickPos_ = 0.0;
    clickGain_ = clickVolume_ * kClickGain;
    clickFactor_ = 1.0;
}

MotorNoise::Weights MotorNoise::weightsFor(double increment) const noexcept
{
    const double b = std::isfinite(increment) ? increment : 0.0;
    // b / lowSpeed_ is safe: the rate is valid, so both thresholds are positive.
    if (b <= lowSpeed_)
    {
        const double r = b / lowSpeed_;
        return {r * r, 0.0, 0.0};
    }
    if (b >= highSpeed_) return {0.0, 1.0, 1.0};
    const double x = (b - lowSpeed_) / (highSpeed_ - lowSpeed_);
    const double x2 = x * x;
    if (isHorn(kind_))
    {
        const double fade = 1.0 - kHornLoopFadeSpan * x;
        return {fade > 0.0 ? fade * fade : 0.0, x2 * x2, x};
    }
    return {std::pow(1.0 - x, 0.25), x2, x};
}

void MotorNoise::moveDrumFilters(double x)
{
    designedX_ = x;
    loopLowPass_.setFrequency(kDrumLoopLowPassHz * (1.0 - std::pow(x, kDrumLoopCutoffExponent)));
    const double x2 = x * x;
    rotationHighShelf_.setParameters(kDrumShelfBaseHz + kDrumShelfSpanHz * x2, 0.707,
                                     kDrumShelfCutDb * x2 - kDrumShelfCutDb);
}

double MotorNoise::clickSample() noexcept
{
    if (!clickOn_) return 0.0;
    const double s =
        cubicTableRead(clickPos_, kSwitchClick, kSwitchClickLength) * clickFactor_ * clickGain_;
    if (clickPos_ > kSwitchClickLength) clickOn_ = false;
    clickPos_ += step_;
    return s;
}

double MotorNoise::processHorn(const Weights& w) noexcept
{
    const float* loopTable = kind_ == Kind::HornLeft ? kHornLoopLeft : kHornLoopRight;
    double v = 0.0;
    // A weight of 0 leaves out its table read: the result is the same.
    if (w.loop > 0.0)
        v += cubicRingRead(loopPos_, loopTable, kHornLoopLength) * slowVolume_ * w.loop;
    if (w.rotation > 0.0)
    {
        const double turn = rotPhase_ + micAngle_ / kHornRotationRevolutions + rotationOffset_;
        v += cubicRingRead(turn * kHornRotationLength, kHornRotation, kHornRotationLength) *
             fastVolume_ * w.rotation;
    }
    v += clickSample();
    const double y = bandPass_.process(v);

    loopPos_ += step_;
    if (loopPos_ >= kHornLoopLength) loopPos_ -= kHornLoopLength;
    rotPhase_ = frac(rotPhase_ + increment_ / kHornRotationRevolutions);
    return y;
}

double MotorNoise::processDrum(const Weights& w) noexcept
{
    if (w.x > 0.0 && w.x < 1.0 && filterCounter_ == 0 && w.x != designedX_) moveDrumFilters(w.x);
    if (++filterCounter_ >= kDrumFilterInterval) filterCounter_ = 0;

    double rot = 0.0;
    if (w.rotation > 0.0)
    {
        const double turn = rotPhase_ + micAngle_ / kDrumRotationRevolutions + rotationOffset_;
        rot = cubicRingRead(turn * kDrumRotationLength, kDrumRotation, kDrumRotationLength) *
              fastVolume_ * w.rotation;
    }
    double loop = 0.0;
    if (w.loop > 0.0)
        loop = cubicRingRead(loopPos_ * kDrumLoopLength, kDrumLoop, kDrumLoopLength) * slowVolume_ *
               w.loop;
    double v = loopLowPass_.process(loop) + rotationHighShelf_.process(rot);
    v += clickSample();
    const double y = bandPass_.process(v);

    rotPhase_ = frac(rotPhase_ + increment_ / kDrumRotationRevolutions);
    loopPos_ = frac(loopPos_ + kDrumLoopTurnsPerTurn * increment_);
    return y;
}

double MotorNoise::process() noexcept
{
    // A broken increment would leave the phases NaN for good.
    if (!std::isfinite(increment_)) increment_ = 0.0;
    const Weights w = weightsFor(increment_);
    const double y = isHorn(kind_) ? processHorn(w) : processDrum(w);
    output_ = y * distanceGain_ * level_;
    return output_;
}
