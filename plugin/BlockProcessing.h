// One audio block, shared by the 32-bit and the 64-bit entry: the engine's
// block-start work, the per-frame engine step blended with the dry input by
// Bypass, and the engine's end-of-block fade test. Audio thread only;
// allocates nothing, locks nothing, calls nothing outside the engine.
#pragma once

#include "engine/RotaryEngine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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

// The engine runs over at most this many frames at a time, with the block's
// inputs and results held on the stack (4 KiB).
inline constexpr int kEngineChunkFrames = 128;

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
    bool good = true;
    double xL[kEngineChunkFrames];
    double xR[kEngineChunkFrames];
    EngineFrame y[kEngineChunkFrames];
    for (int chunk = first; chunk < first + frames; chunk += kEngineChunkFrames)
    {
        const int n = std::min(kEngineChunkFrames, first + frames - chunk);
        // A chunk's inputs are all read before its outputs are written: the
        // host may process in place.
        for (int i = 0; i < n; ++i)
        {
            xL[i] = finiteOrZero(static_cast<double>(ch.inL[chunk + i]));
            xR[i] = finiteOrZero(static_cast<double>(ch.inR[chunk + i]));
        }
        const auto count = static_cast<std::size_t>(n);
        engine.processBlock({xL, count}, {xR, count}, {y, count});
        for (int i = 0; i < n; ++i)
        {
            mix = block_detail::followTarget(mix, bypassTarget, coeff);
            EngineFrame e = y[i];
            bool fitted = true;
            if constexpr (std::is_same_v<Sample, float>)
            {
                // The 32-bit entry blends the engine output as its own
                // sample type gives it.
                fitted = fits<Sample>(e.left) && fits<Sample>(e.right);
                e.left = fitted ? static_cast<float>(e.left) : 0.0;
                e.right = fitted ? static_cast<float>(e.right) : 0.0;
            }
            const double blendR = (1.0 - mix) * e.right + mix * xR[i];
            const double blendL = (1.0 - mix) * e.left + mix * xL[i];
            // Only a result beyond the sample type's range fails here (the
            // engine already answers a non-finite frame with the dry input):
            // the frame plays the input.
            fitted = fitted && fits<Sample>(blendR) && fits<Sample>(blendL);
            good = good && fitted;
            const Sample outR = static_cast<Sample>(fitted ? blendR : xR[i]);
            const Sample outL = static_cast<Sample>(fitted ? blendL : xL[i]);
            ch.outR[chunk + i] = outR;
            ch.outL[chunk + i] = outL;
        }
    }
    bypass.mix = mix;
    // Rebuild behind the fade; the engine takes the request at its next
    // block start, so asking once after the frames is as good as at once.
    if (!good) engine.requestRecovery();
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
