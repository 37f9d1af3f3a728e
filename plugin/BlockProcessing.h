// One audio block, shared by the 32-bit and the 64-bit entry: the engine's
// block-start work, the per-frame engine step blended with the dry input by
// Bypass, and the engine's end-of-block fade test. Audio thread only;
// allocates nothing, locks nothing, calls nothing outside the engine.
#pragma once

#include "engine/RotaryEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

// The buffers of one block after the channel choice. A side without its own
// buffer points at the left one: a mono input feeds both engine inputs, and
// for a mono output the left result is written last, so it is the one that
// stays.
template <typename Sample> struct BlockChannels
{
    const Sample* inL = nullptr;
    const Sample* inR = nullptr;
    Sample* outL = nullptr;
    Sample* outR = nullptr;
};

// The blend of the engine output with the dry input: 0 effect only, 1 dry
// only. It follows the Bypass target with the update fade's 20 ms time
// constant, so Bypass never switches hard.
struct BypassBlend
{
    double mix = 0.0;
};

namespace block_detail
{
// A NaN or Inf from the host would make even a fully dry blend non-finite
// (0·NaN is NaN); the engine itself reads such a sample as 0 as well.
inline double finiteOrZero(double x) noexcept
{
    return std::isfinite(x) ? x : 0.0;
}

// The ±1e-12 keeps the tail of the ramp out of the denormal range.
// Finite and inside the sample type's range (false for NaN).
template <typename Sample> bool fits(double x) noexcept
{
    return std::abs(x) <= static_cast<double>(std::numeric_limits<Sample>::max());
}

inline double followTarget(double value, double target, double coeff) noexcept
{
    return ((target - value) * coeff + value + 1e-12) - 1e-12;
}
} // namespace block_detail

// The engine's block-start work (cheap settings, one update item) runs at
// least every kMaxSubBlockFrames frames: a longer host block is processed as
// consecutive sub-blocks, so the host's block size never changes the sound
// (a 65536-frame block would otherwise hold the start-up fade for seconds).
inline constexpr int kMaxSubBlockFrames = 512;

// One sub-block: block-start work, frames, end-of-block test.
template <typename Sample>
void processSubBlock(RotaryEngine& engine, BypassBlend& bypass, double bypassTarget,
                     const BlockChannels<Sample>& ch, int first, int frames) noexcept
{
    using block_detail::finiteOrZero;
    using block_detail::fits;

    engine.beginBlock();
    // Computed by the engine's full reset at the host rate.
    const double coeff = engine.fadeCoefficient();
    double mix = bypass.mix;
    for (int i = first; i < first + frames; ++i)
    {
        mix = block_detail::followTarget(mix, bypassTarget, coeff);
        // Both inputs are read before either output is written: the host
        // may process in place.
        const double xL = finiteOrZero(static_cast<double>(ch.inL[i]));
        const double xR = finiteOrZero(static_cast<double>(ch.inR[i]));
        EngineFrame y = engine.processFrame(xL, xR);
        bool good = true;
        if constexpr (std::is_same_v<Sample, float>)
        {
            // The 32-bit entry blends the engine output as its own
            // sample type gives it.
            good = fits<Sample>(y.left) && fits<Sample>(y.right);
            y.left = good ? static_cast<float>(y.left) : 0.0;
            y.right = good ? static_cast<float>(y.right) : 0.0;
        }
        const double blendR = (1.0 - mix) * y.right + mix * xR;
        const double blendL = (1.0 - mix) * y.left + mix * xL;
        good = good && fits<Sample>(blendR) && fits<Sample>(blendL);
        if (!good)
        {
            // Only a result beyond the sample type's range gets here (the
            // engine already answers a non-finite frame with the dry
            // input). Play the input and rebuild behind the fade.
            engine.requestRecovery();
        }
        const Sample outR = static_cast<Sample>(good ? blendR : xR);
        const Sample outL = static_cast<Sample>(good ? blendL : xL);
        ch.outR[i] = outR;
        ch.outL[i] = outL;
    }
    bypass.mix = mix;
    engine.endBlock();
}

// channels null: the 0-frame work only (block start and end), no audio
// touched. bypassTarget is 0 or 1, read once per host block, so a change made
// during the block counts from the next one.
template <typename Sample>
void processBlock(RotaryEngine& engine, BypassBlend& bypass, double bypassTarget,
                  const BlockChannels<Sample>* channels, int frames) noexcept
{
    static_assert(std::is_floating_point_v<Sample>);
    if (channels == nullptr || frames <= 0)
    {
        engine.beginBlock();
        engine.endBlock();
        return;
    }
    for (int first = 0; first < frames; first += kMaxSubBlockFrames)
        processSubBlock(engine, bypass, bypassTarget, *channels, first,
                        std::min(kMaxSubBlockFrames, frames - first));
}
