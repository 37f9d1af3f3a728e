// The zyl-render program end to end: small generated files in, files out,
// and every wrong input refused with one line, a non-zero status and no
// output file.
#include "tests/render/RenderTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace
{

const char* const kOtherMakersPlugin = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";

bool nothingHalfWritten(const ScratchFolder& folder)
{
    const auto names = folder.entries();
    return std::none_of(names.begin(), names.end(),
                        [](const std::string& n) { return n.find(".part") != std::string::npos; });
}

struct RenderCase
{
    const char* title;
    int inputFormat;
    int inputChannels;
    int inputRateHz;
    double inputSec;
    const char* outputName;
    std::vector<std::string> options;
    int outputChannels;
    int outputRateHz;
    double tailSec;
    int outputSubformat;
};

} // namespace

TEST(RenderTool, RendersFilesToTheRequestedFormatWithTheTailAdded)
{
    const RenderCase cases[] = {
        {"wav in, flac out (24-bit default)",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         2,
         44100,
         0.5,
         "out.flac",
         {},
         2,
         44100,
         2.0,
         SF_FORMAT_PCM_24},
        {"mono in, stereo out, 16-bit",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         1,
         44100,
         0.5,
         "out.wav",
         {"--bits", "16", "--tail", "250ms"},
         2,
         44100,
         0.25,
         SF_FORMAT_PCM_16},
        {"float output, 64-bit processing",
         SF_FORMAT_AIFF | SF_FORMAT_PCM_24,
         1,
         48000,
         0.3,
         "out.wav",
         {"--bits", "32", "--double", "--tail", "0"},
         2,
         48000,
         0.0,
         SF_FORMAT_FLOAT},
        {"rate change",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         1,
         44100,
         0.5,
         "out.aiff",
         {"--rate", "48000", "--tail", "1s"},
         2,
         48000,
         1.0,
         SF_FORMAT_PCM_24},
        {"odd block size, flac in",
         SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
         2,
         96000,
         0.2,
         "out.wav",
         {"--block", "37", "--tail", "0.1"},
         2,
         96000,
         0.1,
         SF_FORMAT_PCM_24},
    };
    for (const RenderCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        ScratchFolder folder;
        const std::string input = folder / "in.audio";
        writeChordFile(input, c.inputFormat, c.inputChannels, c.inputRateHz, c.inputSec);
        std::vector<std::string> args = {input, "-o", folder / c.outputName, "-q"};
        args.insert(args.end(), c.options.begin(), c.options.end());

        const ToolRun run = runTool(args, folder);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("peak"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("LUFS"), std::string::npos) << run.out;

        const AudioInfo out = readAudioInfo(folder / c.outputName);
        ASSERT_TRUE(out.opened);
        EXPECT_EQ(out.channels, c.outputChannels);
        EXPECT_EQ(out.rateHz, c.outputRateHz);
        const std::int64_t inputFrames =
            std::llround(std::llround(c.inputSec * c.inputRateHz) *
                         (static_cast<double>(c.outputRateHz) / c.inputRateHz));
        EXPECT_EQ(out.frames, inputFrames + std::llround(c.tailSec * c.outputRateHz));
        EXPECT_EQ(out.format & SF_FORMAT_SUBMASK, c.outputSubformat);
        EXPECT_TRUE(nothingHalfWritten(folder));
    }
}

TEST(RenderTool, EmbeddedDemoRendersTwentySecondsAndTheTail)
{
    ScratchFolder folder;
    const ToolRun run = runTool({"-o", folder / "demo.wav", "-q"}, folder);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Zyl Torvel"), std::string::npos) << run.out;
    const AudioInfo out = readAudioInfo(folder / "demo.wav");
    EXPECT_EQ(out.rateHz, 44100);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.frames, 22 * 44100);
}

TEST(RenderTool, ListShowsIdentityParametersAndPresets)
{
    ScratchFolder folder;
    const ToolRun run = runTool({"--list"}, folder);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* expected : {"Zyl Torvel", "Zt7k", "Lever", "HSlowSpd", "MIDIchl", "presets"})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
}

TEST(RenderTool, HostsAnotherMakersPlugin)
{
    if (!std::filesystem::exists(kOtherMakersPlugin))
        GTEST_SKIP() << kOtherMakersPlugin
                     << " is missing: tools/setup.sh installs lsp-plugins-vst";
    ScratchFolder folder;
    writeChordFile(folder / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, 0.5);
    // Its gain parameters show decibels, so the unit form of --set works too.
    const ToolRun run = runTool({folder / "in.wav", "-o", folder / "out.wav", "-q", "--plugin",
                                 kOtherMakersPlugin, "--set", "g_out=-6dB", "--tail", "0"},
                                folder, true);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Compressor"), std::string::npos) << run.out;
    const AudioInfo out = readAudioInfo(folder / "out.wav");
    EXPECT_EQ(out.frames, 24000);
    EXPECT_GT(out.peak, 0.01); // the chord came through, not silence
}

namespace
{
struct ErrorCase
{
    const char* title;
    std::vector<std::string> args; // "IN" = a valid 1 s mono file, "DIR" = the folder
    int status;
    const char* message;
};

std::string expand(const std::string& arg, const ScratchFolder& folder)
{
    if (arg == "IN") return folder / "in.wav";
    if (arg.rfind("DIR/", 0) == 0) return folder / arg.substr(4);
    return arg;
}
} // namespace

TEST(RenderTool, WrongInputsAreRefusedWithOneLineAndNoOutput)
{
    const ErrorCase cases[] = {
        {"missing input", {"DIR/none.wav", "-o", "DIR/out.wav"}, 1, "no such file"},
        {"folder as input", {"DIR/sub", "-o", "DIR/out.wav"}, 1, "it is a folder"},
        {"not audio", {"DIR/text.wav", "-o", "DIR/out.wav"}, 1, "not an audio file"},
        {"unknown output format", {"IN", "-o", "DIR/out.xyz"}, 1, "cannot tell the output format"},
        {"flac cannot hold float",
         {"IN", "-o", "DIR/out.flac", "--bits", "32"},
         1,
         "FLAC cannot hold 32-bit"},
        {"bit depth", {"IN", "-o", "DIR/out.wav", "--bits", "20"}, 2, "--bits"},
        {"no output given", {"IN"}, 2, "no output file"},
        {"missing plug-in",
         {"IN", "-o", "DIR/out.wav", "--plugin", "DIR/none.so"},
         1,
         "cannot load plug-in"},
        {"library that is no plug-in",
         {"IN", "-o", "DIR/out.wav", "--plugin", "/lib/x86_64-linux-gnu/libm.so.6"},
         1,
         "neither VSTPluginMain nor main"},
        {"unknown parameter",
         {"IN", "-o", "DIR/out.wav", "--set", "Levr=Tremolo"},
         1,
         "unknown parameter \"Levr\"; did you mean Lever?"},
        {"assignment without value",
         {"IN", "-o", "DIR/out.wav", "--set", "Lever"},
         1,
         "expected NAME=VALUE"},
        {"value out of range",
         {"IN", "-o", "DIR/out.wav", "--set", "Lever=150"},
         1,
         "outside its range 1 .. 99"},
        {"automation beyond the input",
         {"IN", "-o", "DIR/out.wav", "--at", "5s", "Lever=Tremolo"},
         1,
         "beyond the end of the output (3.00 s with the tail)"},
        {"unreadable time",
         {"IN", "-o", "DIR/out.wav", "--at", "soon", "Lever=Tremolo"},
         1,
         "cannot read the time \"soon\""},
        {"malformed MIDI file",
         {"IN", "-o", "DIR/out.wav", "--midi", "DIR/text.wav"},
         1,
         "cannot read MIDI file"},
        {"missing MIDI file",
         {"IN", "-o", "DIR/out.wav", "--midi", "DIR/none.mid"},
         1,
         "cannot open MIDI file"},
        {"output folder missing", {"IN", "-o", "DIR/no/out.wav"}, 1, "does not exist"},
        {"output folder not writable",
         {"IN", "-o", "/proc/out.wav"},
         1,
         "cannot write into folder"},
        {"unknown preset",
         {"IN", "-o", "DIR/out.wav", "--preset", "Nonesuch"},
         1,
         "unknown preset \"Nonesuch\""},
        {"preset number out of range",
         {"IN", "-o", "DIR/out.wav", "--preset", "999"},
         1,
         "there is no preset 999"},
        {"foreign preset file",
         {"IN", "-o", "DIR/out.wav", "--preset-file", "DIR/text.wav"},
         1,
         "is not a preset file of this plug-in (Zt7k)"},
        {"64-bit with a plug-in that lacks it",
         {"IN", "-o", "DIR/out.wav", "--double", "--plugin", kOtherMakersPlugin},
         1,
         "cannot process 64-bit samples"},
        {"MIDI for a plug-in that takes none",
         {"IN", "-o", "DIR/out.wav", "--midi", "DIR/text.wav", "--plugin", kOtherMakersPlugin},
         1,
         "takes no MIDI"},
    };
    for (const ErrorCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        const bool foreign =
            std::find(c.args.begin(), c.args.end(), kOtherMakersPlugin) != c.args.end();
        if (foreign && !std::filesystem::exists(kOtherMakersPlugin))
            continue; // reported by HostsAnotherMakersPlugin
        ScratchFolder folder;
        writeChordFile(folder / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 1.0);
        std::filesystem::create_directory(folder.path / "sub");
        std::ofstream(folder / "text.wav") << "this is not audio, nor MIDI, nor a preset\n";
        std::vector<std::string> args;
        for (const std::string& a : c.args)
            args.push_back(expand(a, folder));

        const ToolRun run = runTool(args, folder, foreign);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.rfind("zyl-render: ", 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
        EXPECT_FALSE(std::filesystem::exists(folder / "out.flac"));
        EXPECT_TRUE(nothingHalfWritten(folder));
    }
}
