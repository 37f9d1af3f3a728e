// A source at another sample rate: streams its inner source through
// libsamplerate's best sinc converter.
#pragma once

#include "apps/zyl-render/SignalSource.h"

#include <memory>
#include <vector>

struct SRC_STATE_tag;

class Resampler : public SignalSource
{
  public:
    // Throws RenderError for a rate the converter cannot reach from the input.
    Resampler(std::unique_ptr<SignalSource> inner, double targetRateHz);
    ~Resampler() override;
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    int channels() const override { return source_->channels(); }
    double sampleRateHz() const override { return rateHz_; }
    // The input's duration at the new rate, rounded to the nearest frame.
    std::int64_t frames() const override { return frameCount_; }
    std::int64_t read(double* const* channels, std::int64_t count) override;

  private:
    static long supply(void* self, float** data);

    std::unique_ptr<SignalSource> source_;
    SRC_STATE_tag* converter_ = nullptr;
    double rateHz_ = 0.0;
    double ratio_ = 1.0; // output rate / input rate
    std::int64_t frameCount_ = 0;
    std::int64_t delivered_ = 0;
    std::vector<double> innerBuffer_; // one channel after another
    std::vector<float> innerInterleaved_;
    std::vector<float> outInterleaved_;
};
