// One render job: a source (file or the embedded demo, resampled on request)
// through one plug-in instance into an output file, with the state, the
// settings and the timed changes the command line asked for.
#pragma once

#include "apps/zyl-render/Automation.h"
#include "apps/zyl-render/HostedEffect.h"
#include "apps/zyl-render/ParameterValues.h"
#include "apps/zyl-render/Summary.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct RenderOptions
{
    std::string input;  // empty: the embedded demo; "-": standard input
    std::string output; // "-": WAV on standard output
    int bits = 24;
    bool dither = true; // TPDF dither for 16- and 8-bit output
    std::string tail = "2s";
    std::string preset;
    std::string presetFile;
    std::string bankFile;
    std::vector<std::string> settings;                           // NAME=VALUE
    std::vector<std::pair<std::string, std::string>> automation; // TIME, NAME=VALUE
    std::string midiFile;
    int blockFrames = 512;
    bool doublePrecision = false;
    double rateHz = 0.0; // 0: keep the input's rate
    bool progress = false;
};

class RenderSession
{
  public:
    RenderSession(RenderOptions options, EffectFactory makeEffect);

    // Called with each parameter change the plug-in reports while rendering
    // and the output frame it happened at (changes reported by an event list
    // or a parameter set count at the frame they were sent for).
    using ChangeObserver = std::function<void(std::int64_t frame, int index, float value)>;
    void setChangeObserver(ChangeObserver observer) { changeObserver_ = std::move(observer); }
    // Called before each process call with the first output frame of the
    // block, its length and the effect, so the state the host sees can be
    // read exactly where the block starts.
    using BlockObserver = std::function<void(std::int64_t frame, int frames, HostedEffect& effect)>;
    void setBlockObserver(BlockObserver observer) { blockObserver_ = std::move(observer); }
    // Polled between blocks; when set the render stops and leaves no file.
    void setStopFlag(const std::atomic<bool>* flag) { stopFlag_ = flag; }

    // Throws RenderError; on failure no output file is left behind.
    RenderReport run();
    // What a render would use, without rendering: the plug-in's listing
    // (`libraryPath` named in it) with the state and settings applied,
    // followed by the schedule.
    std::string dryRun(const std::string& libraryPath);

  private:
    // Bank file, preset, preset file, --set and the offline CPU mode, in
    // that order; fills the preset, settings and mode of `report`.
    void applyState(HostedEffect& effect, ParameterValues& values, RenderReport& report);
    // --at, --midi, or the demo's own lever moves, on frames at `rateHz`,
    // none past `endFrame`; fills the schedule and notes of `report`.
    Automation scheduleChanges(HostedEffect& effect, ParameterValues& values, double rateHz,
                               std::int64_t endFrame, RenderReport& report);
    // Refuses an output that is one of the files read.
    void refuseOverwritingInputs() const;

    RenderOptions options_;
    EffectFactory makeEffect_;
    ChangeObserver changeObserver_;
    BlockObserver blockObserver_;
    const std::atomic<bool>* stopFlag_ = nullptr;
};
