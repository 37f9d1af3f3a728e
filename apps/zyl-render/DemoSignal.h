// The embedded demo: 20 seconds of a drawbar-organ-like additive tone
// playing a few chords, so that a first render without an input file
// produces something worth hearing through a rotary cabinet.
#pragma once

#include "apps/zyl-render/SignalSource.h"

#include <string>
#include <vector>

class DemoSignal : public SignalSource
{
  public:
    static constexpr double kDurationSec = 20.0;

    explicit DemoSignal(double sampleRateHz);

    int channels() const override { return 1; }
    double sampleRateHz() const override { return rateHz_; }
    std::int64_t frames() const override { return frameCount_; }
    std::int64_t read(double* const* channels, std::int64_t count) override;

    // The lever moves that go with the demo: from Chorale (the lever's
    // default) to Tremolo and back.
    struct LeverMove
    {
        double timeSec;
        float lever;
    };
    static std::vector<LeverMove> leverMoves();

  private:
    double sampleAt(std::int64_t frame) const;

    double rateHz_;
    std::int64_t frameCount_;
    std::int64_t position_ = 0;
    std::vector<double> wave_; // one period of the drawbar mix, peak 1
};
