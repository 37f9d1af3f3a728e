// A finite stream of audio frames in non-interleaved doubles: an input file,
// the generated demo, or a resampled view of either.
#pragma once

#include <cstdint>

class SignalSource
{
  public:
    virtual ~SignalSource() = default;
    virtual int channels() const = 0;
    virtual double sampleRateHz() const = 0;
    virtual std::int64_t frames() const = 0;
    // Fills up to `count` frames of each channel; fewer only at the end.
    virtual std::int64_t read(double* const* channels, std::int64_t count) = 0;
};
