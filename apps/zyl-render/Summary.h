// The closing summary of a render: what was written, its peak level, its
// integrated loudness (EBU R128, through libebur128) and the speed.
#pragma once

#include <ebur128.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Measures everything written to the output.
class LevelMeter
{
  public:
    LevelMeter(int channels, double sampleRateHz);
    ~LevelMeter();
    LevelMeter(const LevelMeter&) = delete;
    LevelMeter& operator=(const LevelMeter&) = delete;

    void add(const double* const* channels, std::int64_t frames);
    // Largest sample magnitude in dB relative to full scale; -inf for silence.
    double peakDbfs() const;
    // Integrated loudness in LUFS; -inf when everything is gated away.
    double loudnessLufs() const;

  private:
    ebur128_state* state_ = nullptr;
    int channelCount_;
    double peak_ = 0.0;
    std::vector<double> interleaved_;
};

struct RenderReport
{
    std::string pluginName;
    std::string presetName; // "Default (1)", "From File"; empty when the plug-in names none
    // Parameters that differ from the preset: name and the text the plug-in shows.
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<std::string> schedule; // "at 6.00 s: Lever Tremolo", "MIDI: ..."
    std::string mode;                  // the CPU mode and why
    std::vector<std::string> notes;    // also said on standard error as they arise
    std::string outputPath;
    std::string formatDescription;
    int channels = 0;
    double sampleRateHz = 0.0;
    std::int64_t frames = 0;
    double peakDbfs = 0.0;
    double loudnessLufs = 0.0;
    bool clipped = false; // peaks above full scale were cut by an integer format
    double renderSec = 0.0;
};

std::string formatSummary(const RenderReport& report);
// The preset, settings, mode, schedule and note lines of the summary.
std::string formatChoices(const RenderReport& report);
