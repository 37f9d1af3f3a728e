/*
 * Renders one offline pass through a hosted effect. run() checks the options, opens the signal
 * source (demo tone, audio file, or a resampled version of either), creates the effect and routes
 * the source channels to its inputs. It then opens the output writer, applies presets and
 * settings, and schedules parameter and MIDI changes. The block loop cuts blocks so that each
 * change lands on its exact frame, then feeds, processes, writes and meters the audio until input
 * plus tail are done. Only then is the file committed and the report returned. The observer
 * callbacks and the stop flag are read during the loop, and `position` is shared with the
 * automation observer.
 */
#include "tools/zyl-render/RenderSession.h"

#include "tools/zyl-render/AudioFile.h"
#include "tools/zyl-render/Automation.h"
#include "tools/zyl-render/DemoSignal.h"
#include "tools/zyl-render/MidiSchedule.h"
#include "tools/zyl-render/NameMatch.h"
#include "tools/zyl-render/ParameterValues.h"
#include "tools/zyl-render/PresetFile.h"
#include "tools/zyl-render/ProgressBar.h"
#include "tools/zyl-render/RenderError.h"
#include "tools/zyl-render/Resampler.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{

// The rate used for the demo signal when no --rate is given.
constexpr double kDemoRateHz = 44100.0;
constexpr int kLargestBlock = 1 << 16;

// Formats a frame count as seconds: 88200 frames at 44100 Hz gives "2.00 s".
std::string seconds(std::int64_t frames, double rateHz)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(frames) / rateHz);
    return text;
}

// A rate of 0 keeps the source's own rate. The demo signal is generated at the requested rate
// directly, while a 48000 Hz file rendered with --rate 44100 is wrapped in a Resampler.
std::unique_ptr<SignalSource> openSource(const RenderOptions& o)
{
    std::unique_ptr<SignalSource> source;
    if (o.input.empty())
        source = std::make_unique<DemoSignal>(o.rateHz > 0.0 ? o.rateHz : kDemoRateHz);
    else
        source = std::make_unique<AudioFileReader>(o.input);
    if (o.rateHz > 0.0 && o.rateHz != source->sampleRateHz())
        source = std::make_unique<Resampler>(std::move(source), o.rateHz);
    return source;
}

// Where each plug-in input takes its signal from.
enum Feed : std::size_t
{
    kLeft,
    kRight,
    kDownmix, // both channels of a stereo source into a mono input
    kSilence, // inputs beyond the source's channels
    // The number of feeds, which sizes the feed arrays.
    kFeeds,
};

// One plane per feed and one per output, all sized once in the constructor, so the raw pointers in
// `in` and `out` stay valid for the buffers' lifetime.
template <typename Sample> struct Buffers
{
    std::array<std::vector<Sample>, kFeeds> feeds;
    std::vector<std::vector<Sample>> outputs;
    std::vector<Sample*> in;
    std::vector<Sample*> out;

    Buffers(const std::vector<Feed>& inputFeeds, int outputCount, int blockFrames)
    {
        for (auto& f : feeds)
            f.assign(static_cast<std::size_t>(blockFrames), Sample(0));
        outputs.assign(static_cast<std::size_t>(outputCount),
                       std::vector<Sample>(static_cast<std::size_t>(blockFrames), Sample(0)));
        // Inputs that take the same feed share one plane.
        for (Feed f : inputFeeds)
            in.push_back(feeds[f].data());
        for (auto& o : outputs)
            out.push_back(o.data());
    }
};

// Returns the first case-insensitive match, or -1 when no parameter matches.
int findParameter(HostedEffect& effect, const std::string& name)
{
    for (int i = 0; i < effect.numParameters(); ++i)
        if (sameNameIgnoringCase(effect.parameterName(i), name)) return i;
    return -1;
}

} // namespace

RenderSession::RenderSession(RenderOptions renderOptions, EffectFactory factory)
    : options(std::move(renderOptions)), makeEffect(std::move(factory))
{
}

// The order matters, because each step overrides the ones before it: the bank, then the selected
// preset, then the preset file, then individual NAME=VALUE settings.
void RenderSession::applyState(HostedEffect& effect, ParameterValues& values)
{
    if (!options.bankFile.empty()) applyBankFile(effect, options.bankFile);
    if (!options.preset.empty()) selectPreset(effect, options.preset);
    if (!options.presetFile.empty()) applyPresetFile(effect, options.presetFile);
    for (const std::string& setting : options.settings)
    {
        const ParameterAssignment a = values.resolve(setting);
        effect.setParameter(a.index, a.value);
    }
}

Automation RenderSession::scheduleChanges(HostedEffect& effect, ParameterValues& values,
                                          double rateHz, std::int64_t inputFrames)
{
    Automation automation;
    for (const auto& [time, assignment] : options.automation)
    {
        const std::int64_t frame = parseTimeFrames(time, rateHz);
        // A change exactly at the end of the input is accepted; it takes effect at the start of
        // the tail.
        if (frame > inputFrames)
            throw RenderError("--at " + time + " lies beyond the end of the input (" +
                              seconds(inputFrames, rateHz) + ")");
        const ParameterAssignment a = values.resolve(assignment);
        automation.addParameter(frame, a.index, a.value);
    }
    if (!options.midiFile.empty())
    {
        for (const TimedMidi& m : readMidiFile(options.midiFile))
        {
            // For example, an event at 1.5 s at 44100 Hz lands on frame 66150.
            const std::int64_t frame = std::llround(m.timeSec * rateHz);
            if (frame > inputFrames)
                throw RenderError("\"" + options.midiFile + "\" has events up to " +
                                  seconds(frame, rateHz) + ", beyond the end of the input (" +
                                  seconds(inputFrames, rateHz) + ")");
            automation.addMidi(frame, m.bytes);
        }
    }
    // Demo lever moves are added only for the built-in demo signal with no --at and no --midi, and
    // only when the effect has a parameter named Lever.
    if (options.input.empty() && options.automation.empty() && options.midiFile.empty())
        if (const int lever = findParameter(effect, "Lever"); lever >= 0)
            for (const DemoSignal::LeverMove& move : DemoSignal::leverMoves())
                automation.addParameter(std::llround(move.timeSec * rateHz), lever, move.lever);
    return automation;
}

RenderReport RenderSession::run()
{
    if (options.blockFrames < 1 || options.blockFrames > kLargestBlock)
        throw RenderError("--block must lie between 1 and " + std::to_string(kLargestBlock));
    // A rate of 0 means "keep the source's rate", so only positive rates are range-checked.
    if (options.rateHz < 0.0 || (options.rateHz > 0.0 && options.rateHz < 8000.0) ||
        options.rateHz > 768000.0)
        throw RenderError("--rate must lie between 8000 and 768000 Hz");
    // The output format is checked before anything is opened, so a bad output name fails first.
    const OutputFormat format = outputFormatFor(options.output, options.bits);

    std::unique_ptr<SignalSource> source = openSource(options);
    const double rateHz = source->sampleRateHz();
    const std::int64_t inputFrames = source->frames();
    const std::int64_t tailFrames = parseTimeFrames(options.tail, rateHz);
    const std::int64_t totalFrames = inputFrames + tailFrames;
    const int sourceChannels = source->channels();

    std::unique_ptr<HostedEffect> effect = makeEffect();
    if (options.doublePrecision && !effect->canProcessDouble())
        throw RenderError("the plug-in cannot process 64-bit samples: leave out --double");
    if (!options.midiFile.empty() && !effect->receivesMidi())
        throw RenderError("the plug-in takes no MIDI, so --midi has nothing to drive");
    const int inputCount = effect->numInputs();
    const int outputCount = effect->numOutputs();
    // The effect is told about at most as many inputs as the source has channels; for example, a
    // stereo source on a one-input effect gives 1.
    if (inputCount > 0) effect->setChannels(std::min(sourceChannels, inputCount), outputCount);
    // A mono source goes to every input as one and the same buffer, which
    // tells a plug-in that looks at its buffers that the input is mono.
    std::vector<Feed> feeds;
    // Worked cases: a mono source on 2 inputs gives kLeft, kLeft; a stereo source on 1 input gives
    // kDownmix; a stereo source on 4 inputs gives kLeft, kRight, kSilence, kSilence.
    for (int c = 0; c < inputCount; ++c)
        feeds.push_back(sourceChannels == 1 ? kLeft
                        : inputCount == 1   ? kDownmix
                        : c < 2             ? static_cast<Feed>(c)
                                            : kSilence);

    // The writer opens before the settings are resolved, so a bad setting throws and the writer's
    // destructor removes the part file.
    AudioFileWriter writer(options.output, format, outputCount, rateHz);

    // The factory lets ParameterValues make its own scratch instance for probing.
    ParameterValues values(*effect, makeEffect);
    applyState(*effect, values);
    Automation automation = scheduleChanges(*effect, values, rateHz, inputFrames);

    // The observer captures `position` by reference, so each change is reported with the start
    // frame of the block being processed.
    std::int64_t position = 0;
    effect->setAutomationObserver(
        [&](int index, float value)
        {
            if (changeObserver) changeObserver(position, index, value);
        });

    const int block = options.blockFrames;
    // Source and output always pass through the double planes; the float planes are used only when
    // rendering in single precision.
    Buffers<double> wide(feeds, outputCount, block);
    Buffers<float> narrow(feeds, outputCount, block);
    // The source reads straight into the left and right feed planes; a mono source fills only the
    // first.
    std::array<double*, 2> sourcePlanes = {wide.feeds[kLeft].data(), wide.feeds[kRight].data()};
    LevelMeter meter(outputCount, rateHz);
    ProgressBar progress(options.progress, totalFrames, rateHz);
    const std::vector<TimedChange>& changes = automation.ordered();
    std::size_t next = 0;
    std::vector<MidiMessage> midi;
    std::vector<const double*> written(static_cast<std::size_t>(outputCount));

    effect->start(rateHz, block, options.doublePrecision);
    const auto started = std::chrono::steady_clock::now();
    while (position < totalFrames)
    {
        if (stopFlag != nullptr && stopFlag->load(std::memory_order_relaxed))
            throw RenderError("interrupted: no output file written");

        // Changes land on their exact frame: the block is cut there, and an
        // event list goes out right before the part it belongs to.
        midi.clear();
        // Every change due at or before `position` is applied now. Parameters are set immediately,
        // and MIDI is gathered into one list that is sent before this block is processed.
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
        // After the loop above, the next change lies after `position`, so a block always has at
        // least one frame. For example, with a block of 512 at position 1000 and the next change
        // at 1200, this block is 200 frames long, and the next one starts exactly at 1200.
        if (next < changes.size()) frames = std::min(frames, changes[next].frame - position);
        const auto n = static_cast<std::size_t>(frames);

        std::int64_t got = 0;
        // In the tail, nothing is read and the whole block stays silent.
        if (position < inputFrames)
            got = source->read(sourcePlanes.data(), std::min(frames, inputFrames - position));
        // Zero-fills whatever the source did not deliver, both a short read and the tail.
        for (int c = 0; c < sourceChannels; ++c)
            std::fill(sourcePlanes[static_cast<std::size_t>(c)] + got,
                      sourcePlanes[static_cast<std::size_t>(c)] + frames, 0.0);
        // The downmix is the average of the two channels: left 0.6 and right 0.2 give 0.4.
        if (sourceChannels == 2)
            for (std::size_t i = 0; i < n; ++i)
                wide.feeds[kDownmix][i] = 0.5 * (wide.feeds[kLeft][i] + wide.feeds[kRight][i]);

        if (blockObserver) blockObserver(position, static_cast<int>(frames), *effect);
        if (options.doublePrecision)
        {
            effect->process(wide.in.data(), wide.out.data(), static_cast<int>(frames));
        }
        else
        {
            // Every feed is copied, including the silence plane, which stays zero.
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
    // The timing covers the block loop only, not the stop call or the commit.
    const double renderSec =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    effect->stop();
    writer.commit();
    progress.finish();

    RenderReport report;
    report.pluginName = effect->effectName();
    report.outputPath = options.output;
    report.formatDescription = format.description;
    report.channels = outputCount;
    report.sampleRateHz = rateHz;
    report.frames = totalFrames;
    report.peakDbfs = meter.peakDbfs();
    report.loudnessLufs = meter.loudnessLufs();
    // Floating-point output keeps samples over full scale, so only integer formats report
    // clipping.
    report.clipped = format.clips && report.peakDbfs > 0.0;
    report.renderSec = renderSec;
    return report;
}
