/*
 * Builds four Peak bands at the fallback rate with 0 dB gain and passes each rate, glide, jump and
 * history call to all four. The two middle bands are redesigned with a new gain and Q at their
 * fixed frequency. The two outer bands change only their gain, scaled down.
 */
#include "Equaliser.h"

namespace
{
constexpr double kInitialMidQ = 0.5;
constexpr double kTopShelfQ = 0.35;
constexpr double kBottomQ = 1.0;
// The outer bands act with three quarters of their setting.
constexpr double kOuterBandScale = 0.75;
} // namespace

Equaliser::Equaliser() noexcept
    : presence_(kFallbackSampleRateHz, FilterType::Peak, kPresenceHz, kInitialMidQ, 0.0),
      loMid_(kFallbackSampleRateHz, FilterType::Peak, kLoMidHz, kInitialMidQ, 0.0),
      topShelf_(kFallbackSampleRateHz, FilterType::Peak, kTopShelfHz, kTopShelfQ, 0.0),
      bottom_(kFallbackSampleRateHz, FilterType::Peak, kBottomHz, kBottomQ, 0.0)
{
    // Enabled from the start, so every band is in the chain even at 0 dB.
    for (BiquadFilter* f : {&presence_, &loMid_, &topShelf_, &bottom_})
        f->setEnabled(true);
}

void Equaliser::setSampleRate(double rateHz) noexcept
{
    for (BiquadFilter* f : {&presence_, &loMid_, &topShelf_, &bottom_})
        f->setSampleRate(rateHz);
}

void Equaliser::setGliding(bool gliding) noexcept
{
    for (BiquadFilter* f : {&presence_, &loMid_, &topShelf_, &bottom_})
        f->setSnap(!gliding);
}

void Equaliser::jumpToTarget() noexcept
{
    for (BiquadFilter* f : {&presence_, &loMid_, &topShelf_, &bottom_})
        f->jumpToTarget();
}

void Equaliser::clearHistory(HistoryClear which) noexcept
{
    for (BiquadFilter* f : {&presence_, &loMid_, &topShelf_, &bottom_})
        f->clearHistory(which);
}

void Equaliser::setPresence(double gainDb, double q) noexcept
{
    presence_.setParameters(kPresenceHz, q, gainDb);
}

void Equaliser::setLoMid(double gainDb, double q) noexcept
{
    loMid_.setParameters(kLoMidHz, q, gainDb);
}

void Equaliser::setTopShelf(double settingDb) noexcept
{
    // A +8 dB setting gives the band +6 dB (0.75 × 8); the same holds for setBottom.
    topShelf_.setGain(kOuterBandScale * settingDb);
}

void Equaliser::setBottom(double settingDb) noexcept
{
    bottom_.setGain(kOuterBandScale * settingDb);
}
