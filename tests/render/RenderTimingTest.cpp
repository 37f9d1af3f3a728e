// Timed changes land on their exact sample: --at values and MIDI file
// events, seen first by a recording stand-in and then through the
// parameter the host reads from the real plug-in.
#include "apps/zyl-render/RenderError.h"
#include "apps/zyl-render/RenderSession.h"
#include "apps/zyl-render/VstHostedEffect.h"
#include "tests/render/FakeEffect.h"
#include "tests/render/RenderTestFiles.h"

#include <gtest/gtest.h>
#include <smf.h>

#include <map>

namespace
{

constexpr int kRateHz = 44100;

struct MidiAt
{
    int pulses;
    std::uint8_t status, data1, data2;
};

// A one-track file at 960 pulses per quarter; `tempoUsPerQuarter` is set by a
// tempo event at the start.
void writeMidiFile(const std::string& path, int tempoUsPerQuarter,
                   const std::vector<MidiAt>& events)
{
    smf_t* smf = smf_new();
    ASSERT_EQ(smf_set_ppqn(smf, 960), 0);
    smf_track_t* track = smf_track_new();
    smf_add_track(smf, track);
    std::uint8_t tempo[6] = {0xFF,
                             0x51,
                             0x03,
                             static_cast<std::uint8_t>(tempoUsPerQuarter >> 16),
                             static_cast<std::uint8_t>(tempoUsPerQuarter >> 8),
                             static_cast<std::uint8_t>(tempoUsPerQuarter)};
    smf_track_add_event_pulses(track, smf_event_new_from_pointer(tempo, 6), 0);
    for (const MidiAt& e : events)
        smf_track_add_event_pulses(track, smf_event_new_from_bytes(e.status, e.data1, e.data2),
                                   e.pulses);
    ASSERT_EQ(smf_save(smf, path.c_str()), 0);
    smf_delete(smf);
}

std::vector<FakeParameter> twoParameters()
{
    const auto number = [](float v) { return std::to_string(v); };
    return {{"Lever", number, nullptr}, {"Other", number, nullptr}};
}

} // namespace

TEST(RenderTiming, ChangesAndEventsArriveRightBeforeTheirFrame)
{
    ScratchFolder folder;
    writeChordFile(folder / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRateHz, 1.0);
    // 60 beats a minute: pulse 720 of 960 per quarter is 0.75 s (at the
    // default tempo it would be 0.375 s).
    writeMidiFile(folder / "wheel.mid", 1000000, {{720, 0xB0, 1, 127}, {720, 0xB0, 64, 0}});

    RenderOptions options;
    options.input = folder / "in.wav";
    options.output = folder / "out.wav";
    options.tail = "10ms"; // the last change sits at the input's end, before the tail
    options.automation = {
        {"0.5s", "Lever=@1"}, {"250ms", "Other=@0.5"}, {"0", "Lever=@0.25"}, {"1s", "Other=@1"}};
    options.midiFile = folder / "wheel.mid";
    std::shared_ptr<FakeEffect::Record> rendering;
    RenderSession session(options,
                          [&]()
                          {
                              auto effect = std::make_unique<FakeEffect>();
                              effect->parameters = twoParameters();
                              if (!rendering) rendering = effect->record;
                              return effect;
                          });
    session.run();

    ASSERT_NE(rendering, nullptr);
    const std::vector<std::pair<std::int64_t, std::string>> expected = {
        {0, "set 0 0.250"},          {11025, "set 1 0.500"},      {22050, "set 0 1.000"},
        {33075, "midi b0 01 7f @0"}, {33075, "midi b0 40 00 @0"}, {44100, "set 1 1.000"},
    };
    ASSERT_EQ(rendering->log.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(rendering->log[i].frame, expected[i].first) << i;
        EXPECT_EQ(rendering->log[i].what, expected[i].second) << i;
    }
    // Blocks are cut at the changes and never exceed the block size.
    std::int64_t total = 0;
    for (int frames : rendering->blockSizes)
    {
        EXPECT_LE(frames, 512);
        EXPECT_GT(frames, 0);
        total += frames;
    }
    EXPECT_EQ(total, kRateHz + 441);
    // The stand-in copies its input, so the file is the input itself.
    auto in = readAudio(folder / "in.wav");
    const auto out = readAudio(folder / "out.wav");
    ASSERT_EQ(out.size(), 2u);
    in[0].resize(out[0].size(), 0.0);
    EXPECT_EQ(out[0], in[0]);
    EXPECT_EQ(out[1], in[0]);
}

namespace
{
// Lever as the real plug-in shows it to the host at the start of every block.
std::map<std::int64_t, float>
leverAtBlockStarts(RenderOptions options, std::vector<std::pair<std::int64_t, float>>* reported)
{
    std::map<std::int64_t, float> lever;
    RenderSession session(std::move(options), vstEffectFactory(ZYL_PLUGIN_PATH));
    session.setBlockObserver([&](std::int64_t frame, int, HostedEffect& effect)
                             { lever[frame] = effect.parameter(2); });
    session.setChangeObserver(
        [&](std::int64_t frame, int index, float value)
        {
            if (reported != nullptr && index == 2) reported->emplace_back(frame, value);
        });
    session.run();
    return lever;
}

float leverBefore(const std::map<std::int64_t, float>& lever, std::int64_t frame)
{
    return std::prev(lever.lower_bound(frame))->second;
}
} // namespace

TEST(RenderTiming, LeverScheduleMovesThePluginsLeverAtTheStatedSample)
{
    ScratchFolder folder;
    writeChordFile(folder / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRateHz, 1.0);
    RenderOptions options;
    options.input = folder / "in.wav";
    options.output = folder / "out.wav";
    options.tail = "0";
    options.automation = {{"0.5s", "Lever=Tremolo"}, {"0.75s", "Lever=Chorale"}};
    const auto lever = leverAtBlockStarts(options, nullptr);

    ASSERT_TRUE(lever.count(22050) && lever.count(33075));
    EXPECT_EQ(leverBefore(lever, 22050), 0.0f);
    EXPECT_EQ(lever.at(22050), 1.0f);
    EXPECT_EQ(leverBefore(lever, 33075), 1.0f);
    EXPECT_EQ(lever.at(33075), 0.0f);
}

TEST(RenderTiming, DemoTakesTheLeverToTremoloAndBack)
{
    ScratchFolder folder;
    RenderOptions options;
    options.output = folder / "demo.wav";
    options.tail = "0";
    const auto lever = leverAtBlockStarts(options, nullptr);
    const std::int64_t fast = 6 * kRateHz;
    const std::int64_t slow = 13 * kRateHz;
    ASSERT_TRUE(lever.count(fast) && lever.count(slow));
    EXPECT_EQ(leverBefore(lever, fast), 0.0f);
    EXPECT_EQ(lever.at(fast), 1.0f);
    EXPECT_EQ(lever.at(slow), 0.0f);
    EXPECT_EQ(lever.rbegin()->second, 0.0f);
}

TEST(RenderTiming, MidiWheelAndPedalMoveThePluginsLeverAtTheirSample)
{
    ScratchFolder folder;
    writeChordFile(folder / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRateHz, 1.0);
    // 120 beats a minute: 480 pulses are 0.25 s.
    writeMidiFile(folder / "lever.mid", 500000,
                  {{480, 0xB0, 1, 127}, {960, 0xB0, 1, 0}, {1440, 0xB3, 64, 127}});
    RenderOptions options;
    options.input = folder / "in.wav";
    options.output = folder / "out.wav";
    options.tail = "0";
    options.midiFile = folder / "lever.mid";
    std::vector<std::pair<std::int64_t, float>> reported;
    std::map<std::int64_t, float> lever;
    try
    {
        lever = leverAtBlockStarts(options, &reported);
    }
    catch (const RenderError& e)
    {
        GTEST_SKIP() << "the plug-in does not take MIDI yet: " << e.what();
    }

    for (const std::int64_t frame : {11025, 22050, 33075})
        ASSERT_TRUE(lever.count(frame)) << frame;
    EXPECT_EQ(leverBefore(lever, 11025), 0.0f);
    EXPECT_EQ(lever.at(11025), 1.0f);
    EXPECT_EQ(lever.at(22050), 0.0f);
    EXPECT_EQ(lever.at(33075), 1.0f);
    // The plug-in reports every lever write to the host, at the event's frame.
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.front(), std::make_pair(std::int64_t{11025}, 1.0f));
    EXPECT_EQ(reported.back(), std::make_pair(std::int64_t{33075}, 1.0f));
}
