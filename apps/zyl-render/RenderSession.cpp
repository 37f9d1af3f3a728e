/*
 * Runs one render job from start to end. `run` checks the options, then opens the source with
 * `openSource`, builds the plug-in through the factory, loads its state with `applyState` and
 * builds timed changes with `scheduleChanges`, in that order. It then processes the signal block
 * by block into an `AudioFileWriter` and a `LevelMeter`, and commits the file only after the last
 * block. Each block is cut so that every scheduled change lands on its exact frame. `dryRun` does
 * the same preparation without processing any audio, and returns the listing and the choices as
 * text.
 */
#include "apps/zyl-render/RenderSession.h"

#include "apps/zyl-render/AudioFile.h"
#include "apps/zyl-render/Automation.h"
#include "apps/zyl-render/DemoSignal.h"
#include "apps/zyl-render/EffectListing.h"
#include "apps/zyl-render/MidiSchedule.h"
#include "apps/zyl-render/NameMatch.h"
#include "apps/zyl-render/ParameterValues.h"
#include "apps/zyl-render/PresetFile.h"
#include "apps/zyl-render/ProgressBar.h"
#include "apps/zyl-render/RenderError.h"
#include "apps/zyl-render/Resampler.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sys/stat.h>

namespace
{

constexpr double kDemoRateHz = 44100.0;
constexpr int kLargestBlock = 1 << 16;
// The rates the loudness meter and the converter handle.
constexpr double kLowestRateHz = 8000.0;
constexpr double kHighestRateHz = 768000.0;
// The parameter the demo moves, and the CPU mode an offline render prefers.
constexpr const char* kDemoLever = "Lever";
constexpr const char* kCpuMode = "CPUmode";
constexpr const char* kOfflineCpuMode = "Brilliant";

// Formats a rate with no decimals, so 44100.0 gives "44100 Hz".
std::string hertz(double rateHz)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f Hz", rateHz);
    return text;
}

// Two paths count as the same file when both exist and share device and inode. This also catches
// different spellings of one file and hard links. If either stat fails, for example because the
// output does not exist yet, the result is false.
bool sameFile(const std::string& a, const std::string& b)
{
    struct stat first
    {
    };
    struct stat second
    {
    };
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// "Default (1)": the current preset as the manual and --list number it.
std::string presetLabel(HostedEffect& effect)
{
    // If the plug-in's current preset is 0 and that preset is named "Default", the label is
    // "Default (1)". An index outside the name list gives an empty label, and the report then
    // shows no preset line.
    const std::vector<std::string> names = presetNames(effect);
    const int current = currentPreset(effect);
    if (current < 0 || current >= static_cast<int>(names.size())) return "";
    return names[static_cast<std::size_t>(current)] + " (" + std::to_string(current + 1) + ")";
}

std::string shownText(HostedEffect& effect, int index)
{
    // Removes leading and trailing spaces only. A display of " 0.50 " with the label "dB" becomes
    // "0.50 dB". An empty label leaves the display text alone, with no trailing space.
    const auto trimmed = [](std::string t)
    {
        t.erase(0, t.find_first_not_of(' '));
        t.erase(t.find_last_not_of(' ') + 1);
        return t;
    };
    const std::string display = trimmed(effect.parameterDisplay(index));
    const std::string label = trimmed(effect.parameterLabel(index));
    return label.empty() ? display : display + " " + label;
}

// Whether a preset or bank file gives parameter `index` a value.
bool fileSets(const std::string& path, bool bank, HostedEffect& effect, int index)
{
    // No file given means the file sets nothing. Only the first slot is checked, so for a bank
    // this is its first program.
    if (path.empty()) return false;
    const PresetFileData data = readPresetFile(path, bank, effect.uniqueId());
    const std::vector<std::optional<float>>& values = data.slots.front().values;
    return index < static_cast<int>(values.size()) &&
           values[static_cast<std::size_t>(index)].has_value();
}

std::string seconds(std::int64_t frames, double rateHz)
{
    // Frames become seconds with two decimals: 88200 frames at 44100 Hz give "2.00 s".
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(frames) / rateHz);
    return text;
}

std::unique_ptr<SignalSource> openSource(const RenderOptions& o, RenderReport& report)
{
    std::unique_ptr<SignalSource> source;
    // The demo is generated directly at the requested rate when one is given, so it never needs
    // the resampler.
    if (o.input.empty())
        source = std::make_unique<DemoSignal>(o.rateHz > 0.0 ? o.rateHz : kDemoRateHz);
    else
    {
        auto file = std::make_unique<AudioFileReader>(o.input);
        // A file that holds fewer frames than it declares still renders. The reader's note is
        // passed on to the report.
        if (!file->shortfallNote().empty()) report.notes.push_back(file->shortfallNote());
        source = std::move(file);
    }
    // The range is checked on the source's own rate, before any resampling, because the converter
    // and the meter support only this span.
    if (source->sampleRateHz() < kLowestRateHz || source->sampleRateHz() > kHighestRateHz)
        throw RenderError("the input's sample rate, " + hertz(source->sampleRateHz()) +
                          ", is out of range: zyl-render works at " + hertz(kLowestRateHz) +
                          " to " + hertz(kHighestRateHz));
    // The resampler wraps the source only when the rates actually differ.
    if (o.rateHz > 0.0 && o.rateHz != source->sampleRateHz())
        source = std::make_unique<Resampler>(std::move(source), o.rateHz);
    return source;
}

// Where each plug-in input takes its signal from.
enum Feed : std::size_t
{
    // The values of these enumerators are indices into `Buffers::feeds`. Left and right must stay
    // 0 and 1, because `run` casts an input number below 2 straight to a Feed.
    kLeft,
    kRight,
    kDownmix, // both channels of a stereo source into a mono input
    kSilence, // inputs beyond the source's channels
    kFeeds,
};

// Per-block working buffers in one sample type. Several plug-in inputs may point at the same feed
// buffer. The silence feed is zeroed at construction and is never written afterwards.
template <typename Sample> struct Buffers
{
    std::array<std::vector<Sample>, kFeeds> feeds;
    std::vector<std::vector<Sample>> outputs;
    // The pointer arrays are built once and reused for every block, so the buffers must never be
    // reallocated after construction.
    std::vector<Sample*> in;
    std::vector<Sample*> out;

    Buffers(const std::vector<Feed>& inputFeeds, int outputCount, int blockFrames)
    {
        for (auto& f : feeds)
            f.assign(static_cast<std::size_t>(blockFrames), Sample(0));
        outputs.assign(static_cast<std::size_t>(outputCount),
                       std::vector<Sample>(static_cast<std::size_t>(blockFrames), Sample(0)));
        for (Feed f : inputFeeds)
            in.push_back(feeds[f].data());
        for (auto& o : outputs)
            out.push_back(o.data());
    }
};

// Parameter names are compared without regard to case. The first match wins, and -1 means the
// plug-in has no such parameter.
int findParameter(HostedEffect& effect, const std::string& name)
{
    for (int i = 0; i < effect.numParameters(); ++i)
        if (sameNameIgnoringCase(effect.parameterName(i), name)) return i;
    return -1;
}

} // namespace

RenderSession::RenderSession(RenderOptions renderOptions, EffectFactory factory)
    : options_(std::move(renderOptions)), makeEffect_(std::move(factory))
{
}

void RenderSession::refuseOverwritingInputs() const
{
    // Output to standard output cannot overwrite a file. Inputs read from standard input are
    // skipped, since there is no file to compare.
    if (options_.output == kStandardStream) return;
    for (const std::string& input :
         {options_.input, options_.presetFile, options_.bankFile, options_.midiFile})
        if (!input.empty() && input != kStandardStream && sameFile(options_.output, input))
            throw RenderError("the output \"" + options_.output + "\" is " +
                              (input == options_.output ? std::string("an input")
                                                        : "the same file as \"" + input + "\"") +
                              ": it would be destroyed; choose another output file");
}

// The preset sources are applied in a fixed order, so that a later one overrides an earlier one.
void RenderSession::applyState(HostedEffect& effect, ParameterValues& values, RenderReport& report)
{
    if (!options_.bankFile.empty()) applyBankFile(effect, options_.bankFile);
    if (!options_.preset.empty()) selectPreset(effect, options_.preset);
    if (!options_.presetFile.empty()) applyPresetFile(effect, options_.presetFile);
    // The label and the shown text of each parameter are recorded after the presets are loaded and
    // before any `--set`. This record is the baseline for the settings report.
    report.presetName = presetLabel(effect);
    // What the user sees of the preset: a setting differs when its text does.
    std::vector<std::string> preset;
    for (int i = 0; i < effect.numParameters(); ++i)
        preset.push_back(shownText(effect, i));

    // A CPU mode counts as chosen if a `--set` or any `--at` names it.
    bool modeChosen = false;
    const int mode = findParameter(effect, kCpuMode);
    for (const std::string& setting : options_.settings)
    {
        const ParameterAssignment a = values.resolve(setting);
        effect.setParameter(a.index, a.value);
        modeChosen = modeChosen || a.index == mode;
    }
    if (mode >= 0)
    {
        for (const auto& [time, assignment] : options_.automation)
            modeChosen = modeChosen || values.indexOf(splitAssignment(assignment).first) == mode;
        // Only the first slot of a bank is consulted, since that is the program that is loaded.
        const bool fromFile = fileSets(options_.presetFile, false, effect, mode) ||
                              fileSets(options_.bankFile, true, effect, mode);
        // The plug-in's cheap mode leaves mirror images in the top octave;
        // offline there is time for the full rate, unless the user says so.
        if (!modeChosen && !fromFile)
        {
            try
            {
                // `resolve` throws when "Brilliant" is not a valid value of this parameter. In
                // that case the parameter keeps its value and no offline note is written.
                effect.setParameter(mode, values.resolve(mode, kOfflineCpuMode));
                report.mode = shownText(effect, mode) +
                              " (the offline default; --set CPUmode=LowCPU for the live mode)";
            }
            catch (const RenderError&)
            {
                // Another plug-in with a parameter of that name: left as it is.
            }
        }
        // When the offline default was not applied, the suffix says "as the preset file sets it"
        // only if a file sets the mode and the user did not choose it. In every other case it says
        // "as chosen".
        if (report.mode.empty())
            report.mode =
                shownText(effect, mode) +
                (fromFile && !modeChosen ? " (as the preset file sets it)" : " (as chosen)");
    }
    // Every parameter whose shown text differs from the baseline is reported. This includes the
    // CPU mode and any side effects one setting has on other parameters.
    for (int i = 0; i < effect.numParameters(); ++i)
        if (const std::string shown = shownText(effect, i);
            shown != preset[static_cast<std::size_t>(i)])
            report.settings.emplace_back(effect.parameterName(i), shown);
}

Automation RenderSession::scheduleChanges(HostedEffect& effect, ParameterValues& values,
                                          double rateHz, std::int64_t endFrame,
                                          RenderReport& report)
{
    Automation automation;
    const int demoLever = findParameter(effect, kDemoLever);
    bool leverGiven = false;
    for (const auto& [time, assignment] : options_.automation)
    {
        // Times become frames at the render rate. A change exactly at `endFrame` is accepted here,
        // but one past it is refused.
        const std::int64_t frame = parseTimeFrames(time, rateHz);
        if (frame > endFrame)
            throw RenderError("--at " + time + " lies beyond the end of the output (" +
                              seconds(endFrame, rateHz) + " with the tail)");
        const ParameterAssignment a = values.resolve(assignment);
        automation.addParameter(frame, a.index, a.value);
        report.schedule.push_back("at " + seconds(frame, rateHz) + ": " +
                                  effect.parameterName(a.index) + " " +
                                  values.valueText(a.index, a.value));
        leverGiven = leverGiven || a.index == demoLever;
    }
    if (!options_.midiFile.empty())
    {
        std::int64_t used = 0;
        std::int64_t late = 0;
        std::int64_t first = -1;
        std::int64_t last = 0;
        // A message at 0.5 s at 48000 Hz lands on frame 24000. `first` and `last` record the first
        // and last kept messages, in the order the file reader returns them.
        for (const TimedMidi& m : readMidiFile(options_.midiFile))
        {
            const std::int64_t frame = std::llround(m.timeSec * rateHz);
            // Events that nothing would be rendered after (a note-off at the
            // very end, say) change nothing: they are left out, with a word.
            if (frame >= endFrame)
            {
                ++late;
                continue;
            }
            automation.addMidi(frame, m.bytes);
            ++used;
            first = first < 0 ? frame : first;
            last = frame;
        }
        report.schedule.push_back(
            "MIDI: " + std::to_string(used) + (used == 1 ? " event" : " events") + " from \"" +
            options_.midiFile + "\"" +
            (used > 0 ? ", " + seconds(first, rateHz) + " to " + seconds(last, rateHz) : ""));
        if (late > 0)
            report.notes.push_back(std::to_string(late) + " MIDI event" + (late == 1 ? "" : "s") +
                                   " after the end of the output (" + seconds(endFrame, rateHz) +
                                   ") left out");
    }
    // The lever also counts as given when a `--set` names it, not only an `--at`.
    for (const std::string& setting : options_.settings)
        leverGiven = leverGiven || values.indexOf(splitAssignment(setting).first) == demoLever;
    // The demo moves its lever itself, unless the user plays the lever.
    if (options_.input.empty() && options_.midiFile.empty() && !leverGiven && demoLever >= 0)
        for (const DemoSignal::LeverMove& move : DemoSignal::leverMoves())
        {
            // The demo's lever moves are turned into frames at the render rate, so they follow a
            // resampled demo too.
            const std::int64_t frame = std::llround(move.timeSec * rateHz);
            automation.addParameter(frame, demoLever, move.lever);
            report.schedule.push_back("at " + seconds(frame, rateHz) + ": " + kDemoLever + " " +
                                      values.valueText(demoLever, move.lever) + " (the demo's)");
        }
    return automation;
}

std::string RenderSession::dryRun(const std::string& libraryPath)
{
    RenderReport report;
    // The source is opened for real, so a missing or unreadable input fails here just as it would
    // in `run`.
    std::unique_ptr<SignalSource> source = openSource(options_, report);
    const double rateHz = source->sampleRateHz();
    const std::int64_t endFrame = source->frames() + parseTimeFrames(options_.tail, rateHz);
    std::unique_ptr<HostedEffect> effect = makeEffect_();
    ParameterValues values(*effect, makeEffect_);
    applyState(*effect, values, report);
    // The automation itself is discarded. The call is made for the lines it adds to the report and
    // for the errors it raises.
    scheduleChanges(*effect, values, rateHz, endFrame, report);
    return listEffect(*effect, libraryPath) + formatChoices(report);
}

RenderReport RenderSession::run()
{
    // The block size must lie between 1 and 65536 frames. A rate of 0 means the input's rate is
    // kept; any other rate must lie within the supported span.
    if (options_.blockFrames < 1 || options_.blockFrames > kLargestBlock)
        throw RenderError("--block must lie between 1 and " + std::to_string(kLargestBlock));
    if (options_.rateHz < 0.0 || (options_.rateHz > 0.0 && options_.rateHz < kLowestRateHz) ||
        options_.rateHz > kHighestRateHz)
        throw RenderError("--rate must lie between 8000 and 768000 Hz");
    // The output format is worked out, and inputs are checked against the output, before anything
    // is opened or created.
    OutputFormat format = outputFormatFor(options_.output, options_.bits);
    format.dither = options_.dither;
    refuseOverwritingInputs();

    RenderReport report;
    std::unique_ptr<SignalSource> source = openSource(options_, report);
    const double rateHz = source->sampleRateHz();
    const std::int64_t inputFrames = source->frames();
    const std::int64_t tailFrames = parseTimeFrames(options_.tail, rateHz);
    // The output length is the input plus the tail. For example, 441000 input frames with a 2 s
    // tail at 44100 Hz give 529200 frames.
    const std::int64_t totalFrames = inputFrames + tailFrames;
    const int sourceChannels = source->channels();

    std::unique_ptr<HostedEffect> effect = makeEffect_();
    if (options_.doublePrecision && !effect->canProcessDouble())
        throw RenderError("the plug-in cannot process 64-bit samples: leave out --double");
    if (!options_.midiFile.empty() && !effect->receivesMidi())
        throw RenderError("the plug-in takes no MIDI, so --midi has nothing to drive");
    const int inputCount = effect->numInputs();
    const int outputCount = effect->numOutputs();
    // A plug-in with no inputs is not told about channels. Otherwise it is told the smaller of the
    // source's channel count and its own input count.
    if (inputCount > 0) effect->setChannels(std::min(sourceChannels, inputCount), outputCount);
    // A mono source goes to every input as one and the same buffer, which
    // tells a plug-in that looks at its buffers that the input is mono.
    std::vector<Feed> feeds;
    // A stereo source into four inputs gives left, right, silence and silence. The same source
    // into one input gives the downmix.
    for (int c = 0; c < inputCount; ++c)
        feeds.push_back(sourceChannels == 1 ? kLeft
                        : inputCount == 1   ? kDownmix
                        : c < 2             ? static_cast<Feed>(c)
                                            : kSilence);

    // The writer is created before the plug-in state is applied, so an output that cannot be
    // opened fails before any further work is done.
    AudioFileWriter writer(options_.output, format, outputCount, rateHz);

    ParameterValues values(*effect, makeEffect_);
    applyState(*effect, values, report);
    Automation automation = scheduleChanges(*effect, values, rateHz, totalFrames, report);

    std::int64_t position = 0;
    // `position` is captured by reference, so a change the plug-in reports is stamped with the
    // first frame of the block being processed.
    effect->setAutomationObserver(
        [&](int index, float value)
        {
            if (changeObserver_) changeObserver_(position, index, value);
        });

    const int block = options_.blockFrames;
    Buffers<double> wide(feeds, outputCount, block);
    Buffers<float> narrow(feeds, outputCount, block);
    // The source always writes into the wide left and right feeds. Any other feed is derived from
    // these two or stays silent.
    std::array<double*, 2> sourcePlanes = {wide.feeds[kLeft].data(), wide.feeds[kRight].data()};
    LevelMeter meter(outputCount, rateHz);
    ProgressBar progress(options_.progress, totalFrames, rateHz);
    const std::vector<TimedChange>& changes = automation.ordered();
    std::size_t next = 0;
    std::vector<MidiMessage> midi;
    std::vector<const double*> written(static_cast<std::size_t>(outputCount));

    effect->start(rateHz, block, options_.doublePrecision);
    const auto started = std::chrono::steady_clock::now();
    while (position < totalFrames)
    {
        if (stopFlag_ != nullptr && stopFlag_->load(std::memory_order_relaxed))
            throw RenderError("interrupted: no output file written");

        // Changes land on their exact frame: the block is cut there, and an
        // event list goes out right before the part it belongs to.
        midi.clear();
        // Every change due at or before the current frame is applied before the block is
        // processed. Parameter changes take effect immediately, while MIDI messages are gathered
        // and sent as one list.
        for (; next < changes.size() && changes[next].frame <= position; ++next)
        {
            const TimedChange& c = changes[next];
            if (c.kind == TimedChange::Kind::Parameter)
                effect->setParameter(c.parameter, c.value);
            else
            {
                MidiMessage m;
                std::copy(std::begin(c.midi), std::end(c.midi), m.bytes);
                midi.push_back(m);
            }
        }
        if (!midi.empty()) effect->sendMidi(midi);
        std::int64_t frames = std::min<std::int64_t>(block, totalFrames - position);
        // All changes up to `position` have just been consumed, so the next change lies strictly
        // after it. `frames` is therefore always at least 1. A change at frame 700 with `position`
        // at 512 and a 512-frame block gives a block of 188 frames.
        if (next < changes.size()) frames = std::min(frames, changes[next].frame - position);
        const auto n = static_cast<std::size_t>(frames);

        std::int64_t got = 0;
        // Once the input is used up, `got` stays 0 and the whole block is zero-filled, which
        // renders the tail as silence.
        if (position < inputFrames)
            got = source->read(sourcePlanes.data(), std::min(frames, inputFrames - position));
        for (int c = 0; c < sourceChannels; ++c)
            std::fill(sourcePlanes[static_cast<std::size_t>(c)] + got,
                      sourcePlanes[static_cast<std::size_t>(c)] + frames, 0.0);
        // The downmix is the average of the two channels. For example, 0.8 and 0.2 give 0.5. It is
        // computed for every stereo source, whether or not an input uses it.
        if (sourceChannels == 2)
            for (std::size_t i = 0; i < n; ++i)
                wide.feeds[kDownmix][i] = 0.5 * (wide.feeds[kLeft][i] + wide.feeds[kRight][i]);

        if (blockObserver_) blockObserver_(position, static_cast<int>(frames), *effect);
        if (options_.doublePrecision)
        {
            // In 64-bit mode the plug-in reads and writes the wide buffers directly.
            effect->process(wide.in.data(), wide.out.data(), static_cast<int>(frames));
        }
        else
        {
            // In 32-bit mode every feed is narrowed, including silence and the downmix, and the
            // outputs are widened back. The writer and the meter therefore always receive doubles.
            for (std::size_t f = 0; f < kFeeds; ++f)
                std::copy_n(wide.feeds[f].begin(), n, narrow.feeds[f].begin());
            effect->process(narrow.in.data(), narrow.out.data(), static_cast<int>(frames));
            for (int c = 0; c < outputCount; ++c)
                std::copy_n(narrow.outputs[static_cast<std::size_t>(c)].begin(), n,
                            wide.outputs[static_cast<std::size_t>(c)].begin());
        }
        for (int c = 0; c < outputCount; ++c)
            written[static_cast<std::size_t>(c)] = wide.outputs[static_cast<std::size_t>(c)].data();
        writer.write(written.data(), frames);
        meter.add(written.data(), frames);
        position += frames;
        progress.update(position);
    }
    // The render time is taken before `stop` and `commit`, so the speed figure counts only the
    // processing loop.
    const double renderSec =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    effect->stop();
    // The file is committed only after the loop has finished. An exception thrown earlier
    // therefore leaves no output behind.
    writer.commit();
    progress.finish();

    report.pluginName = effect->effectName();
    report.outputPath = options_.output;
    report.formatDescription = format.description;
    report.channels = outputCount;
    report.sampleRateHz = rateHz;
    report.frames = totalFrames;
    report.peakDbfs = meter.peakDbfs();
    report.loudnessLufs = meter.loudnessLufs();
    // A peak above 0 dBFS counts as clipped only for formats whose samples are limited to full
    // scale.
    report.clipped = format.clips && report.peakDbfs > 0.0;
    report.renderSec = renderSec;
    return report;
}
