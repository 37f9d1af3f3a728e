/*
 * Presents another source at a new sample rate by streaming it through libsamplerate's callback
 * converter. The converter calls `supply` with this object as its context. `supply` reads a fixed
 * chunk from the inner source and interleaves it as floats. `read` pulls converted frames until
 * the request is met, then splits them back into channel planes. The stated length is the input's
 * length scaled by the rate ratio and rounded. For example, 44100 frames at 44100 Hz become 48000
 * frames at 48000 Hz. `read` never delivers more than that, and pads with silence if the converter
 * ends early.
 */
#include "apps/zyl-render/Resampler.h"

#include "apps/zyl-render/RenderError.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Frames pulled from the inner source per converter request.
constexpr long kSupplyFrames = 4096;
} // namespace

Resampler::Resampler(std::unique_ptr<SignalSource> inner, double targetRateHz)
    : source_(std::move(inner)), rateHz_(targetRateHz)
{
    // The ratio is the output rate over the input rate, so 48000 over 44100 is about 1.088.
    ratio_ = rateHz_ / source_->sampleRateHz();
    // libsamplerate's limit on the conversion ratio.
    if (!src_is_valid_ratio(ratio_))
        throw RenderError("cannot resample from " + std::to_string(source_->sampleRateHz()) +
                          " Hz to " + std::to_string(rateHz_) + " Hz: the ratio is beyond 1:256");
    frameCount_ = std::llround(static_cast<double>(source_->frames()) * ratio_);
    int error = 0;
    // `this` is passed as the callback context, which `supply` casts back to a Resampler.
    converter_ = src_callback_new(&Resampler::supply, SRC_SINC_BEST_QUALITY, source_->channels(),
                                  &error, this);
    if (converter_ == nullptr)
        throw RenderError(std::string("cannot start the resampler: ") + src_strerror(error));
    innerBuffer_.resize(static_cast<std::size_t>(kSupplyFrames * source_->channels()));
    innerInterleaved_.resize(innerBuffer_.size());
}

Resampler::~Resampler()
{
    if (converter_ != nullptr) src_delete(converter_);
}

long Resampler::supply(void* self, float** data)
{
    auto& r = *static_cast<Resampler*>(self);
    const int n = r.source_->channels();
    // The first channel occupies the start of the buffer, and a second channel starts
    // `kSupplyFrames` later.
    double* planes[2] = {r.innerBuffer_.data(), r.innerBuffer_.data() + kSupplyFrames};
    const std::int64_t got = r.source_->read(planes, kSupplyFrames);
    for (std::int64_t i = 0; i < got; ++i)
        for (int c = 0; c < n; ++c)
            r.innerInterleaved_[static_cast<std::size_t>(i * n + c)] =
                static_cast<float>(planes[c][i]);
    *data = r.innerInterleaved_.data();
    // Returning 0 tells the converter that the input has ended, so it flushes its remaining
    // output.
    return static_cast<long>(got);
}

std::int64_t Resampler::read(double* const* channels, std::int64_t count)
{
    const int n = source_->channels();
    // The request is capped at the frames still owed, so the total delivered never exceeds
    // `frameCount_`.
    count = std::min(count, frameCount_ - delivered_);
    outInterleaved_.resize(static_cast<std::size_t>(count * n));
    std::int64_t done = 0;
    while (done < count)
    {
        const long got = src_callback_read(converter_, ratio_, static_cast<long>(count - done),
                                           outInterleaved_.data() + done * n);
        if (got < 0)
            throw RenderError(std::string("resampling failed: ") +
                              src_strerror(src_error(converter_)));
        // A return of 0 means the converter has nothing more to give. The rest of the request is
        // then filled with silence below.
        if (got == 0) break;
        done += got;
    }
    // The converter may end a few frames short of the rounded length: silence.
    std::fill(outInterleaved_.begin() + done * n, outInterleaved_.end(), 0.0f);
    for (std::int64_t i = 0; i < count; ++i)
        for (int c = 0; c < n; ++c)
            channels[c][i] = outInterleaved_[static_cast<std::size_t>(i * n + c)];
    delivered_ += count;
    return count;
}
