/*
 * Runs the fade that hides heavy update work. fadeOutFor starts the move to the dry signal,
 * endBlock lands it and switches to Updating, finishUpdate starts the return, and a later endBlock
 * lands it at Idle.
 */
#include "UpdateFade.h"

#include "engine/SampleRate.h"

namespace
{
// -30 dB of the remaining distance: 1 - 10^(-1.5) and 10^(-1.5).
constexpr double kFadeOutDone = 0.96837722339;
constexpr double kFadeInDone = 0.0316227766;
} // namespace

UpdateFade::UpdateFade() noexcept
{
    // Until the first full reset the fade runs at the default rate.
    setHostRate(kFallbackSampleRateHz);
}

void UpdateFade::setHostRate(double hz) noexcept
{
    coeff_ = smoothingCoefficient(kFadeSec, hz);
}

void UpdateFade::fadeOutFor(std::uint32_t pendingHeavy) noexcept
{
    // While fading out or updating, further requests join the running update instead of restarting
    // the fade.
    if ((state_ == FadeState::Idle || state_ == FadeState::FadingIn) && pendingHeavy != 0)
    {
        state_ = FadeState::FadingOut;
        target_ = 1.0;
    }
}

void UpdateFade::finishUpdate() noexcept
{
    target_ = 0.0;
    state_ = FadeState::FadingIn;
}

void UpdateFade::settle() noexcept
{
    state_ = FadeState::Idle;
    level_ = 0.0;
    target_ = 0.0;
}

void UpdateFade::endBlock() noexcept
{
    if (state_ == FadeState::FadingOut && level_ > kFadeOutDone)
    {
        level_ = 1.0;
        state_ = FadeState::Updating;
    }
    else if (state_ == FadeState::FadingIn && level_ < kFadeInDone)
    {
        level_ = 0.0;
        state_ = FadeState::Idle;
    }
}
