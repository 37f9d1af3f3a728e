// The timed changes of one render: parameter values from --at and MIDI
// messages from --midi (or the demo's lever moves), each on an exact frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Parses a time: seconds ("12", "12.5s"), milliseconds ("800ms"), minutes and
// seconds ("1:02.5") or frames ("44100smp"), rounded to the nearest frame at
// `sampleRateHz`. Throws RenderError for anything else or a negative time.
std::int64_t parseTimeFrames(const std::string& text, double sampleRateHz);

struct TimedChange
{
    enum class Kind
    {
        Parameter,
        Midi,
    };
    std::int64_t frame = 0;
    Kind kind = Kind::Parameter;
    int parameter = 0;
    float value = 0.0f;
    std::uint8_t midi[3] = {0, 0, 0};
};

class Automation
{
  public:
    void addParameter(std::int64_t frame, int parameter, float value);
    void addMidi(std::int64_t frame, const std::uint8_t (&bytes)[3]);

    bool empty() const { return changes_.empty(); }
    std::int64_t lastFrame() const;

    // Changes in frame order; on one frame, in the order they were added.
    const std::vector<TimedChange>& ordered();

  private:
    std::vector<TimedChange> changes_;
    bool sorted_ = true;
};
