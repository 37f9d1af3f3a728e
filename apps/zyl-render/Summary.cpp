/*
 * Measures the rendered output and formats the texts the host prints. `LevelMeter` tracks the
 * largest absolute sample over all channels and interleaves each block for libebur128 in
 * integrated mode. `formatChoices` prints the preset, settings, mode, schedule and notes as lines
 * with aligned titles. `formatSummary` puts the file, duration, peak, loudness and speed in front
 * of those lines.
 */
#include "apps/zyl-render/Summary.h"

#include "apps/zyl-render/RenderError.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

LevelMeter::LevelMeter(int channels, double sampleRateHz) : channelCount_(channels)
{
    // The rate is truncated to whole hertz for libebur128, so 44100.5 becomes 44100.
    state_ = ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(sampleRateHz),
                          EBUR128_MODE_I);
    if (state_ == nullptr)
        throw RenderError("cannot start the loudness meter at " + std::to_string(sampleRateHz) +
                          " Hz");
}

LevelMeter::~LevelMeter()
{
    // `ebur128_destroy` takes the pointer's address and also clears it.
    ebur128_destroy(&state_);
}

void LevelMeter::add(const double* const* channels, std::int64_t frames)
{
    interleaved_.resize(static_cast<std::size_t>(frames * channelCount_));
    for (std::int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channelCount_; ++c)
        {
            const double x = channels[c][i];
            // The peak is the largest absolute sample value over every channel and every block
            // added so far.
            peak_ = std::max(peak_, std::abs(x));
            interleaved_[static_cast<std::size_t>(i * channelCount_ + c)] = x;
        }
    ebur128_add_frames_double(state_, interleaved_.data(), static_cast<std::size_t>(frames));
}

double LevelMeter::peakDbfs() const
{
    // A peak of 0.5 gives about -6.0 dBFS. All-zero output has no finite level and reports minus
    // infinity.
    return peak_ > 0.0 ? 20.0 * std::log10(peak_) : -std::numeric_limits<double>::infinity();
}

double LevelMeter::loudnessLufs() const
{
    double lufs = 0.0;
    // If the meter cannot return a loudness, minus infinity is reported instead of an error.
    if (ebur128_loudness_global(state_, &lufs) != EBUR128_SUCCESS)
        return -std::numeric_limits<double>::infinity();
    return lufs;
}

namespace
{
std::string decibels(double value, const char* unit)
{
    // A non-finite value is printed as "-inf" with its unit, so silence appears as "-inf dBFS".
    if (!std::isfinite(value)) return std::string("-inf ") + unit;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, unit);
    return text;
}
} // namespace

std::string formatChoices(const RenderReport& r)
{
    std::string text;
    // Titles are padded to a column of 10 characters, so "preset" is followed by four spaces and
    // the values line up.
    const auto line = [&](const char* title, const std::string& content)
    { text += std::string(title) + std::string(10 - std::strlen(title), ' ') + content + "\n"; };
    if (!r.presetName.empty()) line("preset", r.presetName);
    std::string settings;
    for (const auto& [name, value] : r.settings)
        settings += (settings.empty() ? "" : ", ") + name + " " + value;
    // When no parameter's shown text changed, the line says "as in the preset".
    line("settings", settings.empty() ? "as in the preset" : settings);
    if (!r.mode.empty()) line("mode", r.mode);
    if (r.schedule.empty()) line("schedule", "none");
    // Only the first schedule line carries the title. The following lines get an empty title,
    // which pads them to the same column.
    for (std::size_t i = 0; i < r.schedule.size(); ++i)
        line(i == 0 ? "schedule" : "", r.schedule[i]);
    for (const std::string& note : r.notes)
        line("note", note);
    return text;
}

std::string formatSummary(const RenderReport& r)
{
    // For example, 441000 frames at 44100 Hz give 10.00 s. If that took 2 s to render, the speed
    // is shown as 5.0x, and a render time of 0 shows 0.0x.
    const double durationSec = static_cast<double>(r.frames) / r.sampleRateHz;
    const char* layout = r.channels == 1 ? "mono" : r.channels == 2 ? "stereo" : "multichannel";
    char text[1024];
    std::snprintf(text, sizeof text,
                  "rendered  %s through %s\n"
                  "duration  %.2f s (%s, %s, %.0f Hz)\n"
                  "peak      %s%s\n"
                  "loudness  %s integrated (EBU R128)\n"
                  "speed     %.1fx realtime (%.2f s)\n",
                  r.outputPath.c_str(), r.pluginName.c_str(), durationSec,
                  r.formatDescription.c_str(), layout, r.sampleRateHz,
                  decibels(r.peakDbfs, "dBFS").c_str(),
                  r.clipped ? " (clipped at full scale in the file)" : "",
                  decibels(r.loudnessLufs, "LUFS").c_str(),
                  r.renderSec > 0.0 ? durationSec / r.renderSec : 0.0, r.renderSec);
    return text + formatChoices(r);
}
