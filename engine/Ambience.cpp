/*
 * Renders the room's early reflections. Each processRoom call writes the send into two
 * 65536-sample rings and sums twelve taps per channel; each tap is read at a fractional delay,
 * scaled and run through its own one-pole low-pass, and the sum is scaled by the gliding wet
 * level. colour then passes each channel through a peak section and a low shelf. The setters only
 * store values: setupRoom combines them with kRoomTaps into per-tap delays, gains and
 * coefficients, and both setSampleRate and resetRoom call it, so the delays stay fixed in metres
 * whatever the rate.
 */
#include "engine/Ambience.h"

#include "engine/OnePole.h"
#include "engine/SampleRate.h"

#include <algorithm>
#include <numbers>

namespace
{
// Seconds per metre of path: 1 / 340.29 m/s, the speed of sound.
constexpr double kSecondsPerMetre = 0.0029386699579770194;

// The ring length is a power of two, so masking wraps indices, negative ones included.
constexpr int kRingMask = Ambience::kRingLength - 1;
// A tap blends its sample with the next newer one; neither may be the
// sample written in the same call.
constexpr double kMaxDelaySamples = Ambience::kRingLength - 2;

// Tap low-passes stay within the audible band.
constexpr double kMinTapCutoffHz = 20.0;
// Table factors of 0 give 0 Hz, which the clamp raises to 20 Hz; crossCutoff_ starts at 0, so
// every cross tap starts at 20 Hz.
constexpr double kMaxTapCutoffHz = 20000.0;

constexpr double kWetTimeSec = 0.03;

constexpr double kPeakHz = 1500.0;
constexpr double kPeakQ = 0.5;
constexpr double kShelfHz = 350.0;
constexpr double kShelfQ = 0.6;
// Colour c tilts the room: up to +9 dB of presence against -12 dB of bass.
constexpr double kColourRangeDb = 12.0;
// Example: c 0 gives peak -3 dB and shelf 0 dB; c 0.5 gives +3 dB and -6 dB; c 1 gives +9 dB and
// -12 dB.
constexpr double kPeakOffsetDb = -3.0;
// Offset inside the (unused, amount 0) saturation of the colour sections.
constexpr double kColourSaturationBias = 0.03125;
constexpr double kDefaultColour = 0.5;
} // namespace

// The filters are built at 0 dB; setColour and setSampleRate below then set their gain and rate.
Ambience::Ambience()
    : colourPeakL_(kFallbackSampleRateHz, FilterType::Peak, kPeakHz, kPeakQ, 0.0),
      colourPeakR_(kFallbackSampleRateHz, FilterType::Peak, kPeakHz, kPeakQ, 0.0),
      colourShelfL_(kFallbackSampleRateHz, FilterType::LowShelf, kShelfHz, kShelfQ, 0.0),
      colourShelfR_(kFallbackSampleRateHz, FilterType::LowShelf, kShelfHz, kShelfQ, 0.0),
      ringL_(kRingLength, 0.0), ringR_(kRingLength, 0.0)
{
    for (BiquadFilter* f : {&colourPeakL_, &colourPeakR_, &colourShelfL_, &colourShelfR_})
    {
        f->setEnabled(true);
        f->setSaturationBias(kColourSaturationBias);
    }
    setColour(kDefaultColour);
    // The taps are derived here, from the default settings.
    setSampleRate(kFallbackSampleRateHz);
}

void Ambience::setSampleRate(double rateHz)
{
    rateHz_ = validSampleRate(rateHz);
    wetCoeff_ = smoothingCoefficient(kWetTimeSec, rateHz_);
    for (BiquadFilter* f : {&colourPeakL_, &colourPeakR_, &colourShelfL_, &colourShelfR_})
    {
        f->setSampleRate(rateHz_);
        f->setSnap(false);
    }
    setupRoom();
}

void Ambience::setRoomSize(double factor)
{
    // Non-finite or non-positive sizes leave the previous value in place.
    if (std::isfinite(factor) && factor > 0.0) roomSize_ = factor;
}

void Ambience::setVirtualSize(double factor)
{
    if (std::isfinite(factor) && factor > 0.0) virtualSize_ = factor;
}

void Ambience::setLrDelay(double metres)
{
    if (std::isfinite(metres) && metres >= 0.0) lrDelayM_ = metres;
}

void Ambience::setMainCutoff(double hz)
{
    // The cutoff is not range-checked here; setTap clamps each tap's cutoff to 20..20000 Hz.
    if (std::isfinite(hz)) mainCutoffHz_ = hz;
}

void Ambience::setCrossCutoff(double factor)
{
    if (std::isfinite(factor)) crossCutoff_ = factor;
}

void Ambience::setWet(double wet)
{
    if (std::isfinite(wet)) wetTarget_ = wet;
}

void Ambience::setColour(double c)
{
    const double peakDb = kColourRangeDb * c + kPeakOffsetDb;
    const double shelfDb = -kColourRangeDb * c;
    colourPeakL_.setGain(peakDb);
    colourPeakR_.setGain(peakDb);
    colourShelfL_.setGain(shelfDb);
    colourShelfR_.setGain(shelfDb);
}

void Ambience::setTap(int k, double pathM, double gainExponent, double cutoffHz)
{
    // The gain is 10^-(path/maxPath): a path equal to maxPath gives 0.1, and 3 m against 15 m
    // gives about 0.631.
    tapGain_[k] = std::pow(10.0, -gainExponent);
    // Example: 2.48 m at 44100 Hz is 2.48 × 44100 / 340.29 ≈ 321.40 samples, split into 321 and a
    // fraction of 0.40.
    const double delay = std::clamp(pathM * rateHz_ * kSecondsPerMetre, 0.0, kMaxDelaySamples);
    delayInt_[k] = static_cast<int>(delay);
    delayFrac_[k] = delay - delayInt_[k];
    tapCutoffHz_[k] = std::clamp(cutoffHz, kMinTapCutoffHz, kMaxTapCutoffHz);
    // Example: 200 Hz × 0.93 = 186 Hz at 44100 Hz gives exp(-0.0265) ≈ 0.974.
    tapCoeff_[k] = std::exp(-2.0 * std::numbers::pi * tapCutoffHz_[k] / rateHz_);
}

void Ambience::setupRoom()
{
    constexpr int n = kTapsPerChannel;
    const RoomTapTable& t = kRoomTaps;
    // The longest cross path (stretched by the virtual size) normalises the
    // gains: a tap that long would lie 20 dB down.
    double maxPath = 0.0;
    // With the defaults, the longest cross entry, 14.9, gives 14.9 × 0.8 × 1.0 + 0.15 = 12.07 m.
    for (int k = 0; k < n; ++k)
        maxPath = std::max(maxPath, std::max(t.crossL[k], t.crossR[k]) * roomSize_ * virtualSize_ +
                                        lrDelayM_);
    maxPathM_ = maxPath;
    for (int k = 0; k < n; ++k)
    {
        const double left = t.pathL[k] * roomSize_;
        const double right = t.pathR[k] * roomSize_;
        const double crossLeft = t.crossL[k] * roomSize_ + lrDelayM_;
        const double crossRight = t.crossR[k] * roomSize_ + lrDelayM_;
        // Example with the defaults: the first left path is 3.1 × 0.8 = 2.48 m, its exponent 2.48
        // / 12.07 ≈ 0.205 and its gain ≈ 0.623.
        setTap(k, left, left / maxPath, mainCutoffHz_ * t.cutoffL[k]);
        setTap(n + k, right, right / maxPath, mainCutoffHz_ * t.cutoffR[k]);
        // Cross paths add the left/right delay but not the virtual size, and their cutoffs are
        // also scaled by crossCutoff_.
        setTap(2 * n + k, crossLeft, crossLeft / maxPath,
               mainCutoffHz_ * t.cutoffL[k] * crossCutoff_);
        setTap(3 * n + k, crossRight, crossRight / maxPath,
               mainCutoffHz_ * t.cutoffR[k] * crossCutoff_);
    }
}

void Ambience::resetRoom()
{
    // Snapping wet here means the cleared room starts at its target level instead of gliding.
    wet_ = wetTarget_;
    setupRoom();
    std::fill(ringL_.begin(), ringL_.end(), 0.0);
    std::fill(ringR_.begin(), ringR_.end(), 0.0);
    writeIndex_ = 0;
    tapState_.fill(0.0);
}

void Ambience::snapColour() noexcept
{
    for (BiquadFilter* f : {&colourPeakL_, &colourPeakR_, &colourShelfL_, &colourShelfR_})
        f->jumpToTarget();
}

void Ambience::clearColourHistory(HistoryClear which) noexcept
{
    for (BiquadFilter* f : {&colourPeakL_, &colourPeakR_, &colourShelfL_, &colourShelfR_})
        f->clearHistory(which);
}

Ambience::Frame Ambience::processRoom(double sendL, double sendR) noexcept
{
    const int w = writeIndex_;
    double* ringL = ringL_.data();
    double* ringR = ringR_.data();
    // The send is stored before the taps read, and the write index moves on only after them.
    ringL[w] = sendL;
    ringR[w] = sendR;
    wet_ = smoothTowards(wet_, wetTarget_, wetCoeff_);

    // Tap k blends the sample delayInt back with the next newer one by the
    // fraction: each reflection arrives up to a sample early, which is part
    // of this room's sound.
    auto tap = [&](int k, const double* ring)
    {
        // Example: w 10 and delayInt 321 give -311 & 65535 = 65225.
        const int i = (w - delayInt_[k]) & kRingMask;
        const double f = delayFrac_[k];
        const double x = (1.0 - f) * ring[i] + f * ring[(i + 1) & kRingMask];
        const double g = x * tapGain_[k];
        tapState_[k] = onePoleLowPass(tapState_[k], g, tapCoeff_[k]);
        return tapState_[k];
    };
    double sumL = 0.0;
    double sumR = 0.0;
    // Only taps 0..23 run; the cross taps serve read-back and the gain normalisation in setupRoom.
    for (int k = 0; k < kTapsPerChannel; ++k)
    {
        sumL += tap(k, ringL);
        sumR += tap(kTapsPerChannel + k, ringR);
    }
    writeIndex_ = (w + 1) & kRingMask;
    return {flushTiny(sumL * wet_, kSmootherGuard), flushTiny(sumR * wet_, kSmootherGuard)};
}

Ambience::Frame Ambience::colour(Frame room) noexcept
{
    // On each channel the peak section runs first and its output feeds the shelf.
    return {colourShelfL_.processSaturating(colourPeakL_.processSaturating(room.left)),
            colourShelfR_.processSaturating(colourPeakR_.processSaturating(room.right))};
}
