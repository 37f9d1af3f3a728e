// The render host's building blocks, in-process: time texts, name
// suggestions, the demo signal, resampling, output formats, repeated
// command-line options, and the output file that appears only when complete
// (and not at all when a render is stopped).
#include "apps/zyl-render/AudioFile.h"
#include "apps/zyl-render/Automation.h"
#include "apps/zyl-render/CommandLine.h"
#include "apps/zyl-render/DemoSignal.h"
#include "apps/zyl-render/NameMatch.h"
#include "apps/zyl-render/RenderError.h"
#include "apps/zyl-render/RenderSession.h"
#include "apps/zyl-render/Resampler.h"
#include "tests/render/FakeEffect.h"
#include "tests/render/RenderTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(RenderBuildingBlocks, TimesAreReadInEveryWrittenFormToTheNearestFrame)
{
    // Each row is a text, the rate it is read at and the frame expected. A bare number is seconds
    // (12 × 44100 = 529200). "1:02.5" is 62.5 s, which gives 62500 at 1000 Hz. "44100smp" is a
    // sample count that stays 44100 whatever the rate. "0.00001" is 0.44 of a frame at 44100 Hz
    // and rounds to 0.
    const struct
    {
        const char* text;
        double rateHz;
        std::int64_t frame;
    } cases[] = {
        {"12", 44100, 529200},   {"12.5s", 48000, 600000}, {"800ms", 44100, 35280},
        {"1:02.5", 1000, 62500}, {"0:00", 44100, 0},       {"44100smp", 96000, 44100},
        {"0.00001", 44100, 0},   {"0.5", 44101, 22051}, // 22050.5 rounds away from zero
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseTimeFrames(c.text, c.rateHz), c.frame);
    }
    // Each of these must raise a RenderError rather than be read as some time: an empty text, a
    // negative time, 75 after a colon, a fractional sample count, a space before the unit,
    // exponent notation, the unit m, and a unit with no number.
    for (const char* bad : {"", "-1", "soon", "1:75", "1.5smp", "5 s", "1e3", "12m", "s"})
    {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseTimeFrames(bad, 44100), RenderError);
    }
}

TEST(RenderBuildingBlocks, SuggestionsAreNearNamesOnly)
{
    // The empty name among the candidates is never offered for any of the texts below.
    const std::vector<std::string> names = {"Lever",    "Level", "HSlowSpd", "HFastSpd",
                                            "DSlowSpd", "Mech",  "",         "MIDIchl"};
    EXPECT_EQ(didYouMean("Levr", names), "; did you mean Lever?");
    // "Leve" is one edit from both Lever and Level, so both are offered, joined by "or", in the
    // list's order.
    EXPECT_EQ(didYouMean("Leve", names), "; did you mean Lever or Level?");
    // Case is not counted, so "hslowspeed" still finds HSlowSpd; editDistance below also gives 0
    // for Lever against LEVER.
    EXPECT_EQ(didYouMean("hslowspeed", names), "; did you mean HSlowSpd?");
    // "midi" is three letters short of MIDIchl and still finds it. "Volume" is near no name and
    // gets an empty text, so the result can be appended to a message as it is.
    EXPECT_EQ(didYouMean("midi", names), "; did you mean MIDIchl?");
    EXPECT_EQ(didYouMean("Volume", names), "");
    EXPECT_EQ(editDistance("Lever", "LEVER"), 0);
    // k becomes s, e becomes i and a g is added: three edits.
    EXPECT_EQ(editDistance("kitten", "sitting"), 3);
}

TEST(RenderBuildingBlocks, DemoIsTwentySecondsOfChordsBelowFullScaleWhateverTheBlocks)
{
    DemoSignal whole(44100.0);
    // Twenty seconds at 44100 Hz is 882000 frames.
    ASSERT_EQ(whole.frames(), 20 * 44100);
    std::vector<double> a(static_cast<std::size_t>(whole.frames()));
    double* planeA = a.data();
    // Asking for 100 frames more than exist returns only the frame count, so a read past the end
    // is cut short.
    ASSERT_EQ(whole.read(&planeA, whole.frames() + 100), whole.frames());

    // Read again in uneven pieces: the same samples.
    DemoSignal pieces(44100.0);
    std::vector<double> b(a.size());
    std::int64_t at = 0;
    // The piece sizes run 1, 4, 13, 40, 121, 364, 73 and on (n × 3 mod 1021, plus 1), so they stay
    // between 1 and 1021. The min keeps the last read from asking past the end.
    for (std::int64_t n = 1; at < pieces.frames(); n = n * 3 % 1021 + 1)
    {
        // Each piece lands right after the one before it in b, so b must end equal to a, sample
        // for sample.
        double* plane = b.data() + at;
        at += pieces.read(&plane, std::min(n, pieces.frames() - at));
    }
    EXPECT_EQ(a, b);

    // Each of the four chords sounds (RMS well above silence), and the whole
    // stays below -6 dBFS so the cabinet's gain has room.
    double peak = 0.0;
    for (double x : a)
        peak = std::max(peak, std::abs(x));
    // 0.5 is -6.02 dBFS, so the peak must stay under -6 dBFS and above 0.1.
    EXPECT_LT(peak, 0.5);
    EXPECT_GT(peak, 0.1);
    for (int chord = 0; chord < 4; ++chord)
    {
        double sum = 0.0;
        // Each window starts 1 s into a 5 s slot and lasts one second: chord 0 at frame 44100,
        // chord 1 at 6 × 44100 = 264600, and so on.
        const std::size_t from = static_cast<std::size_t>((chord * 5 + 1) * 44100);
        for (std::size_t i = from; i < from + 44100; ++i)
            sum += a[i] * a[i];
        // The RMS over that second, sqrt(sum / 44100), must exceed 0.03.
        EXPECT_GT(std::sqrt(sum / 44100), 0.03) << chord;
    }
    // The lever goes Chorale, Tremolo, Chorale.
    const auto moves = DemoSignal::leverMoves();
    // There are exactly two moves: to 1.0 first, back to 0.0 later, and both come before the demo
    // ends.
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].lever, 1.0f);
    EXPECT_EQ(moves[1].lever, 0.0f);
    EXPECT_LT(moves[0].timeSec, moves[1].timeSec);
    EXPECT_LT(moves[1].timeSec, DemoSignal::kDurationSec);
}

namespace
{
// A sine source for the resampler.
class Sine : public SignalSource
{
  public:
    // Writes a half-scale sine on channel 0 and its negation on channel 1, so a resampler that
    // swapped or mixed the channels would fail the comparison.
    Sine(double frequencyHz, double rateHz, std::int64_t frames)
        : hz_(frequencyHz), rate_(rateHz), count_(frames)
    {
    }
    int channels() const override { return 2; }
    double sampleRateHz() const override { return rate_; }
    std::int64_t frames() const override { return count_; }
    std::int64_t read(double* const* out, std::int64_t n) override
    {
        // Reads are clamped to what is left, so the source returns 0 once all count_ frames are
        // out.
        n = std::min(n, count_ - at_);
        for (std::int64_t i = 0; i < n; ++i)
        {
            // The phase comes from the absolute frame at_ + i, so the sine continues unbroken
            // across reads of any size.
            out[0][i] = 0.5 * std::sin(2.0 * M_PI * hz_ * static_cast<double>(at_ + i) / rate_);
            out[1][i] = -out[0][i];
        }
        at_ += n;
        return n;
    }

  private:
    double hz_, rate_;
    std::int64_t count_, at_ = 0;
};
} // namespace

TEST(RenderBuildingBlocks, ResamplingKeepsDurationPitchAndLevel)
{
    const struct
    {
        double fromHz, toHz;
    } cases[] = {{44100, 48000}, {48000, 44100}, {44100, 96000}, {96000, 48000}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.toHz);
        // Each input is half a second at the source rate, and the output must last the same half
        // second. For example, 22050 frames at 44100 Hz become 24000 frames at 48000 Hz.
        const std::int64_t inFrames = static_cast<std::int64_t>(c.fromHz / 2);
        Resampler r(std::make_unique<Sine>(1000.0, c.fromHz, inFrames), c.toHz);
        ASSERT_EQ(r.frames(), static_cast<std::int64_t>(c.toHz / 2));
        std::vector<double> left(static_cast<std::size_t>(r.frames())), right(left.size());
        double* planes[2] = {left.data(), right.data()};
        std::int64_t got = 0;
        while (got < r.frames())
        {
            double* at[2] = {planes[0] + got, planes[1] + got};
            // No output length here is a multiple of 333, so the last read is short. n must be
            // positive or the loop would never end.
            const std::int64_t n = r.read(at, 333);
            ASSERT_GT(n, 0);
            got += n;
        }
        // Once all frames are out, a further read returns 0.
        EXPECT_EQ(r.read(planes, 10), 0);
        // Compare with the ideal 1 kHz sine at the new rate away from the edges
        // (the converter's filter needs some samples to settle).
        double worst = 0.0;
        for (std::size_t i = left.size() / 4; i < left.size() * 3 / 4; ++i)
        {
            const double ideal =
                0.5 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / c.toHz);
            // The right channel is checked against +ideal because it carries the negated sine.
            worst = std::max({worst, std::abs(left[i] - ideal), std::abs(right[i] + ideal)});
        }
        EXPECT_LT(worst, 1e-3);
    }
}

TEST(RenderBuildingBlocks, OutputAppearsOnlyWhenCommitted)
{
    ScratchFolder folder;
    // 24 bits into .wav must give 24-bit PCM, as checked after the commit.
    const OutputFormat format = outputFormatFor(folder / "out.wav", 24);
    std::vector<double> samples(100, 0.25);
    const double* planes[2] = {samples.data(), samples.data()};
    {
        AudioFileWriter writer(folder / "out.wav", format, 2, 44100);
        writer.write(planes, 100);
        // Before commit the samples exist only in the writer's temporary file, never under the
        // final name.
        EXPECT_TRUE(std::filesystem::exists(writer.temporaryPath()));
        EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
    } // abandoned: nothing stays
    // Leaving scope without a commit must remove the temporary too, leaving the folder empty.
    EXPECT_TRUE(folder.entries().empty());

    AudioFileWriter writer(folder / "out.wav", format, 2, 44100);
    writer.write(planes, 100);
    // Only commit puts the file under its final name.
    writer.commit();
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.wav"});
    const AudioInfo info = readAudioInfo(folder / "out.wav");
    EXPECT_EQ(info.frames, 100);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    // 0.25 survives 24-bit quantisation to within 1e-6.
    EXPECT_NEAR(info.peak, 0.25, 1e-6);
    // Permissions follow the umask like any new file, not the private temporary's.
    const auto perms = std::filesystem::status(folder / "out.wav").permissions();
    // The others-read bit must be set on the committed file.
    EXPECT_NE(perms & std::filesystem::perms::others_read, std::filesystem::perms::none);
}

TEST(RenderBuildingBlocks, FormatsFollowExtensionAndDepth)
{
    const struct
    {
        const char* path;
        int bits;
        int format;
    } cases[] = {
        {"a.wav", 16, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"a.WAV", 32, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"a.aif", 24, SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"a.flac", 16, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"a.ogg", 24, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"a.wav", 8, SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
        {"a.aiff", 8, SF_FORMAT_AIFF | SF_FORMAT_PCM_S8},
        {"-", 16, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    };
    // The rows show these rules. The case of the extension is ignored, and 32 bits means float. 8
    // bits is unsigned in WAV but signed in AIFF. Ogg takes Vorbis whatever the depth. "-"
    // (standard output) is WAV.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(outputFormatFor(c.path, c.bits).sndfileFormat, c.format);
    }
    // Refused: an unknown extension, no extension, FLAC at 32 bits, and a depth of 20.
    EXPECT_THROW(outputFormatFor("a.mp3", 24), RenderError);
    EXPECT_THROW(outputFormatFor("noextension", 24), RenderError);
    EXPECT_THROW(outputFormatFor("a.flac", 32), RenderError);
    EXPECT_THROW(outputFormatFor("a.wav", 20), RenderError);
}

TEST(RenderBuildingBlocks, CommandLineKeepsRepeatedOptionsInOrder)
{
    // The input sits between options, and --at takes two words, a time and an assignment. Lever=1
    // appears with both --set and --at and must land in separate lists.
    const char* argv[] = {"zyl-render", "--set",         "Lever=1", "in.wav",    "--at",
                          "5s",         "Lever=1",       "-o",      "out.flac",  "--at",
                          "12s",        "Lever=Chorale", "--set",   "Mech=-3dB", "--bits",
                          "16",         "--double",      "-q"};
    CommandLine c;
    // No value back means the line was accepted.
    ASSERT_FALSE(parseCommandLine(static_cast<int>(std::size(argv)), argv, c).has_value());
    EXPECT_EQ(c.render.input, "in.wav");
    EXPECT_EQ(c.render.output, "out.flac");
    // Repeated --set options are kept in command-line order, not merged.
    EXPECT_EQ(c.render.settings, (std::vector<std::string>{"Lever=1", "Mech=-3dB"}));
    const std::vector<std::pair<std::string, std::string>> schedule = {{"5s", "Lever=1"},
                                                                       {"12s", "Lever=Chorale"}};
    EXPECT_EQ(c.render.automation, schedule);
    EXPECT_EQ(c.render.bits, 16);
    EXPECT_TRUE(c.render.doublePrecision);
    EXPECT_TRUE(c.quiet);
    // Options not given keep their defaults: 512-frame blocks, a tail of "2s" and a non-empty
    // plug-in path.
    EXPECT_EQ(c.render.blockFrames, 512);
    EXPECT_EQ(c.render.tail, "2s");
    EXPECT_FALSE(c.pluginPath.empty());
}

TEST(RenderBuildingBlocks, StoppedRenderLeavesNoFile)
{
    ScratchFolder folder;
    RenderOptions options;
    // No input is set, so the session renders the demo; only the output path is given.
    options.output = folder / "demo.wav";
    std::atomic<bool> stop{false};
    RenderSession session(
        options,
        []()
        {
            auto effect = std::make_unique<FakeEffect>();
            // The fake effect exposes one parameter, Lever, shown as its number in text.
            effect->parameters = {{"Lever", [](float v) { return std::to_string(v); }, nullptr}};
            return effect;
        });
    // stop is a local that outlives run(), which reads it through this pointer.
    session.setStopFlag(&stop);
    // Stop once a second of audio has gone through (as Ctrl-C would).
    session.setBlockObserver(
        [&](std::int64_t frame, int, HostedEffect&)
        {
            // The flag is raised by the first block starting at or past frame 44100, one second at
            // 44100 Hz.
            if (frame >= 44100) stop = true;
        });
    try
    {
        session.run();
        // A normal return from run() means the stop was ignored.
        ADD_FAILURE() << "finished";
    }
    catch (const RenderError& e)
    {
        // The stop must surface as a RenderError whose message contains "interrupted".
        EXPECT_NE(std::string(e.what()).find("interrupted"), std::string::npos);
    }
    // Neither the output nor a temporary may remain.
    EXPECT_TRUE(folder.entries().empty());
}
