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
    : source(std::move(inner)), rateHz(targetRateHz)
{
    ratio = rateHz / source->sampleRateHz();
    // libsamplerate's limit on the conversion ratio.
    if (!src_is_valid_ratio(ratio))
        throw RenderError("cannot resample from " + std::to_string(source->sampleRateHz()) +
                          " Hz to " + std::to_string(rateHz) + " Hz: the ratio is beyond 1:256");
    frameCount = std::llround(static_cast<double>(source->frames()) * ratio);
    int error = 0;
    converter = src_callback_new(&Resampler::supply, SRC_SINC_BEST_QUALITY, source->channels(),
                                 &error, this);
    if (converter == nullptr)
        throw RenderError(std::string("cannot start the resampler: ") + src_strerror(error));
    innerBuffer.resize(static_cast<std::size_t>(kSupplyFrames * source->channels()));
    innerInterleaved.resize(innerBuffer.size());
}

Resampler::~Resampler()
{
    if (converter != nullptr) src_delete(converter);
}

long Resampler::supply(void* self, float** data)
{
    auto& r = *static_cast<Resampler*>(self);
    const int n = r.source->channels();
    double* planes[2] = {r.innerBuffer.data(), r.innerBuffer.data() + kSupplyFrames};
    const std::int64_t got = r.source->read(planes, kSupplyFrames);
    for (std::int64_t i = 0; i < got; ++i)
        for (int c = 0; c < n; ++c)
            r.innerInterleaved[static_cast<std::size_t>(i * n + c)] =
                static_cast<float>(planes[c][i]);
    *data = r.innerInterleaved.data();
    return static_cast<long>(got);
}

std::int64_t Resampler::read(double* const* channels, std::int64_t count)
{
    const int n = source->channels();
    count = std::min(count, frameCount - delivered);
    outInterleaved.resize(static_cast<std::size_t>(count * n));
    std::int64_t done = 0;
    while (done < count)
    {
        const long got = src_callback_read(converter, ratio, static_cast<long>(count - done),
                                           outInterleaved.data() + done * n);
        if (got < 0)
            throw RenderError(std::string("resampling failed: ") +
                              src_strerror(src_error(converter)));
        if (got == 0) break;
        done += got;
    }
    // The converter may end a few frames short of the rounded length: silence.
    std::fill(outInterleaved.begin() + done * n, outInterleaved.end(), 0.0f);
    for (std::int64_t i = 0; i < count; ++i)
        for (int c = 0; c < n; ++c)
            channels[c][i] = outInterleaved[static_cast<std::size_t>(i * n + c)];
    delivered += count;
    return count;
}
