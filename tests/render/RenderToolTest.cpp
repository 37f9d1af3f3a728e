// The zyl-render program end to end: small generated files in, files out,
// and every wrong input refused with one line, a non-zero status and no
// output file.
#include "tests/render/RenderTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// An absolute path to another maker's plug-in. Tests that name it are skipped when it is not
// installed.
const char* const kOtherMakersPlugin = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";

// Any name containing .part counts as unfinished; the tool's hidden temporaries carry that suffix,
// as the killed-runs test shows.
bool nothingHalfWritten(const ScratchFolder& folder)
{
    const auto names = folder.entries();
    return std::none_of(names.begin(), names.end(),
                        [](const std::string& n) { return n.find(".part") != std::string::npos; });
}

// Describes one render: how to generate the input, the output name and extra options, and what the
// output must then hold.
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
    // Compared only with the output's subformat, after masking with SF_FORMAT_SUBMASK.
    int outputSubformat;
};

} // namespace

TEST(RenderTool, RendersFilesToTheRequestedFormatWithTheTailAdded)
{
    // The first row passes no options, so it checks the defaults: 24-bit output and a 2 s tail.
    // Mono inputs come out as two channels.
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
        // The case's options go after the input, -o and -q.
        std::vector<std::string> args = {input, "-o", folder / c.outputName, "-q"};
        args.insert(args.end(), c.options.begin(), c.options.end());

        const ToolRun run = runTool(args, folder);
        ASSERT_EQ(run.status, 0) << run.err;
        // A successful run writes nothing to standard error.
        EXPECT_EQ(run.err, "");
        // Even with -q, standard output still carries a peak and a LUFS figure.
        EXPECT_NE(run.out.find("peak"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("LUFS"), std::string::npos) << run.out;

        const AudioInfo out = readAudioInfo(folder / c.outputName);
        ASSERT_TRUE(out.opened);
        EXPECT_EQ(out.channels, c.outputChannels);
        EXPECT_EQ(out.rateHz, c.outputRateHz);
        // The expected length is the input's frames rescaled to the output rate, plus the tail. In
        // the rate-change row, 0.5 s at 44100 Hz is 22050 frames. Times 48000 / 44100 that is
        // 24000, and the 1 s tail at 48000 Hz brings it to 72000.
        const std::int64_t inputFrames =
            std::llround(std::llround(c.inputSec * c.inputRateHz) *
                         (static_cast<double>(c.outputRateHz) / c.inputRateHz));
        EXPECT_EQ(out.frames, inputFrames + std::llround(c.tailSec * c.outputRateHz));
        EXPECT_EQ(out.format & SF_FORMAT_SUBMASK, c.outputSubformat);
        // No .part file may remain after a successful render.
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
    // 22 s: the 20 s demo plus the default 2 s tail.
    EXPECT_EQ(out.frames, 22 * 44100);
}

TEST(RenderTool, ListShowsIdentityParametersAndPresets)
{
    ScratchFolder folder;
    // --list needs neither an input nor an output.
    const ToolRun run = runTool({"--list"}, folder);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* expected : {"Zyl Torvel", "Zt7k", "Lever", "HSlowSpd", "MIDIchl", "presets"})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
}

TEST(RenderTool, HostsAnotherMakersPlugin)
{
    if (!std::filesystem::exists(kOtherMakersPlugin))
        GTEST_SKIP() << kOtherMakersPlugin
                     << " is missing: scripts/setup.sh installs lsp-plugins-vst";
    ScratchFolder folder;
    writeChordFile(folder / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, 0.5);
    // Its gain parameters show decibels, so the unit form of --set works too.
    const ToolRun run = runTool({folder / "in.wav", "-o", folder / "out.wav", "-q", "--plugin",
                                 kOtherMakersPlugin, "--set", "g_out=-6dB", "--tail", "0"},
                                folder, true);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Compressor"), std::string::npos) << run.out;
    const AudioInfo out = readAudioInfo(folder / "out.wav");
    // 0.5 s at 48000 Hz with no tail is 24000 frames, so the rate and the length pass through
    // unchanged.
    EXPECT_EQ(out.frames, 24000);
    EXPECT_GT(out.peak, 0.01); // the chord came through, not silence
}

namespace
{

// A file whose last `keepFraction` is cut away, as a failed copy leaves it.
void cutFile(const std::string& path, double keepFraction)
{
    const auto size = std::filesystem::file_size(path);
    // The size includes the header. A 2 s, 16-bit mono WAV at 44100 Hz is 176444 bytes with its
    // 44-byte header. Half keeps 88222 bytes, 88178 of them samples: 44089 frames, which prints as
    // 1.00 s.
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size * keepFraction));
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    // A temporary ofstream in binary mode writes the bytes unchanged and closes at the end of the
    // statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A Standard MIDI File of one track at 96 pulses a quarter and the default
// 120 beats a minute (192 pulses a second): the pedal goes down at 1.5 s
// and up at 10 s. `trackLength` is what the track claims; `end` adds the
// end-of-track event.
std::string pedalMidi(std::uint32_t trackLength, bool end)
{
    // The explicit lengths here and in the return keep the zero bytes inside the literals, where a
    // plain C string would end.
    std::string events("\x82\x20\xB0\x40\x7F"  // 288 pulses: pedal down
                       "\x8C\x60\xB0\x40\x00", // 1632 more: pedal up
                       10);
    // The track closes properly only when end is true; cut.mid is built without the end event.
    if (end) events += std::string("\x00\xFF\x2F\x00", 4);
    std::string length(4, '\0');
    for (int i = 0; i < 4; ++i)
        length[static_cast<std::size_t>(i)] = static_cast<char>(trackLength >> (24 - 8 * i));
    return std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14) + "MTrk" + length + events;
}

// The files every command line below may name, made anew for each.
std::vector<std::string> makeFixtures(const ScratchFolder& folder,
                                      const std::vector<std::string>& args)
{
    // Each case gets its own folder, so the fixtures are made again every time.
    writeChordFile(folder / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 1.0);
    std::filesystem::create_directory(folder.path / "sub");
    std::ofstream(folder / "text.wav") << "this is not audio, nor MIDI, nor a preset\n";
    // The link's target is relative, so it resolves to in.wav inside the same folder.
    std::filesystem::create_symlink("in.wav", folder.path / "link.wav");
    // A hard link is the very file in.wav under a second name, so only a same-file check, not a
    // name comparison, can tell them apart.
    std::filesystem::create_hard_link(folder.path / "in.wav", folder.path / "hard.wav");
    writeChordFile(folder / "half.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 2.0);
    cutFile(folder / "half.wav", 0.5);
    writeChordFile(folder / "half.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100, 2.0);
    cutFile(folder / "half.flac", 0.5);
    // Encoding takes its time: made for the one command line that reads it.
    if (std::find(args.begin(), args.end(), "DIR/half.ogg") != args.end())
    {
        writeChordFile(folder / "half.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 10.0);
        cutFile(folder / "half.ogg", 0.5);
    }
    writeChordFile(folder / "empty.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 1.0);
    // A 1 s file is truncated to 44 bytes, leaving no sample frames.
    std::filesystem::resize_file(folder.path / "empty.wav", 44); // the header only
    // A rate of 1 Hz for 10 s gives just 10 frames.
    writeChordFile(folder / "slow.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1, 10.0);
    // As a program writing into a pipe leaves it: no length in the header.
    writeChordFile(folder / "streamed.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 1.0);
    {
        std::fstream streamed(folder / "streamed.wav",
                              std::ios::in | std::ios::out | std::ios::binary);
        streamed.seekp(40); // the data chunk's size
        // After this write the stated size no longer matches the data. The piped case expects a
        // full second rendered and no "input ends early" notice.
        streamed.write("\xFF\xFF\xFF\xFF", 4);
    }
    // 14 is exactly the 10 event bytes plus the 4 of the end event. lying.mid claims 256 bytes,
    // and cut.mid claims its 10 but lacks the end event.
    writeBytes(folder / "pedal.mid", pedalMidi(14, true));
    writeBytes(folder / "lying.mid", pedalMidi(256, true));
    writeBytes(folder / "cut.mid", pedalMidi(10, false));
    // The names present now are the baseline: whatever else the run leaves counts as its output.
    return folder.entries();
}

std::string expand(const std::string& arg, const ScratchFolder& folder)
{
    if (arg == "IN") return folder / "in.wav";
    // rfind from position 0 is a starts-with test; "DIR/x" becomes x inside the folder.
    if (arg.rfind("DIR/", 0) == 0) return folder / arg.substr(4);
    return arg;
}

// One command line and its expected outcome. The fields after messages have defaults, so most rows
// give only four values.
struct ToolCase
{
    const char* title;
    std::vector<std::string> args; // "IN" = in.wav, a 1 s mono file; "DIR/" = the folder
    int status;
    std::vector<std::string> messages;  // each in standard output or standard error
    std::vector<std::string> left = {}; // files the run adds to the folder: none on error
    double leftSec = -1.0;              // the length of the one file left, when given,
    double leftToleranceSec = 0.1;      // give or take this
    const char* standardInput = "";     // fixture fed to standard input
    // Most rows run zyl-render; the help and version rows of the other tools set this field.
    const char* program = ZYL_RENDER_PATH;
    const char* notSaid = ""; // a text that must appear in neither stream
};

} // namespace

// Every command line a user may type with its outcome: exit status, what
// it says, and what it leaves in the folder. A refused command leaves
// nothing and says why in one line.
TEST(RenderTool, CommandLinesEndAsTheySayAndLeaveOnlyTheirOutput)
{
    // Rows are positional aggregates. To reach a later field such as standardInput or program,
    // every field before it is written out, defaults included.
    const ToolCase cases[] = {
        // The output is never one of the inputs, under any name.
        {"output is the input",
         {"IN", "-o", "DIR/in.wav"},
         1,
         {"is an input: it would be destroyed"}},
        {"output is a link to the input", {"IN", "-o", "DIR/link.wav"}, 1, {"the same file as"}},
        {"output is a hard link of the input",
         {"IN", "-o", "DIR/hard.wav"},
         1,
         {"the same file as"}},
        // Cut inputs render what decodes and say so; nothing decoding is an error.
        {"WAV cut in half",
         {"DIR/half.wav", "-o", "DIR/out.wav", "--tail", "0"},
         0,
         {"input ends early: 1.00 s of 2.00 s decoded"},
         {"out.wav"},
         1.0},
        {"FLAC cut in half",
         {"DIR/half.flac", "-o", "DIR/out.wav", "--tail", "0"},
         0,
         {"input ends early:", "of 2.00 s decoded"},
         {"out.wav"},
         1.0},
        {"Ogg cut in half",
         {"DIR/half.ogg", "-o", "DIR/out.wav", "--tail", "0"},
         0,
         {"input ends early:"},
         {"out.wav"},
         5.0,
         2.0}, // compressed: what is left of a half is not half the time
        {"nothing decodes",
         {"DIR/empty.wav", "-o", "DIR/out.wav"},
         1,
         {"no audio decodes from it"}},
        // Numbers as the plug-in shows them; normalised values only marked.
        {"bare number in the display unit",
         {"--list", "--set", "HSlowSpd=0.8"},
         0,
         {"HSlowSpd 0.80 Hz"}},
        {"normalised value", {"--list", "--set", "HSlowSpd=@0.8"}, 0, {"HSlowSpd 8.00 Hz"}},
        {"room size as shown", {"--list", "--set", "Size=3"}, 0, {"Size 3"}},
        {"channel as shown", {"--list", "--set", "MIDIchl=2"}, 0, {"MIDIchl Ch 2"}},
        {"level in dB", {"--list", "--set", "Mech=-6"}, 0, {"Mech -6.0 dB"}},
        {"two scales need the unit",
         {"IN", "-o", "DIR/out.wav", "--set", "HAccel=617"},
         1,
         {"HAccel is shown in ms or s: write the unit"}},
        {"number out of range",
         {"IN", "-o", "DIR/out.wav", "--set", "Color=200"},
         1,
         {"outside its range 0.0 % .. 100.0 %"}},
        {"normalised value out of range",
         {"IN", "-o", "DIR/out.wav", "--set", "Lever=@2"},
         1,
         {"write @0 .. @1"}},
        // The summary and the dry run say what is rendered.
        {"summary of a render",
         {"IN", "-o", "DIR/out.wav", "--preset", "3", "--set", "Lever=Tremolo", "--at", "0.5s",
          "Lever=Chorale"},
         0,
         {"preset    T'147 (3)", "Lever Tremolo", "schedule  at 0.50 s: Lever Chorale"},
         {"out.wav"}},
        {"dry run",
         {"--list", "--preset", "Old Rotary", "--set", "Size=3", "--at", "1s", "Lever=Tremolo"},
         0,
         {"preset    Old Rotary (4)", "Size 3", "at 1.00 s: Lever Tremolo"}},
        // One vocabulary with the manual.
        {"presets counted from 1", {"--list"}, 0, {"   1  Default\n", "  32  Init"}},
        {"preset 0 does not exist",
         {"IN", "-o", "DIR/out.wav", "--preset", "0"},
         1,
         {"the presets are numbered 1 to 32"}},
        {"words with spaces", {"--list", "--set", "Setup=Front Rear"}, 0, {"Setup FrontRear"}},
        {"every choice listed",
         {"IN", "-o", "DIR/out.wav", "--set", "MIDIchl=99"},
         1,
         {"OFF, Ch 1, Ch 2, Ch 3, Ch 4, Ch 5, Ch 6, Ch 7, Ch 8, Ch 9, Ch 10, Ch 11, Ch 12, Ch 13, "
          "Ch 14, Ch 15, Ch 16, OMNI"}},
        // MIDI files: damage refused, the tail played, what lies beyond left out.
        {"MIDI track longer than the file",
         {"IN", "-o", "DIR/out.wav", "--midi", "DIR/lying.mid"},
         1,
         {"track 1 claims 256 bytes, past the end of the file"}},
        {"MIDI track without its end",
         {"IN", "-o", "DIR/out.wav", "--midi", "DIR/cut.mid"},
         1,
         {"track 1 is cut short"}},
        {"MIDI in the tail and past the end",
         {"IN", "-o", "DIR/out.wav", "--midi", "DIR/pedal.mid"},
         0,
         {"MIDI: 1 event", "1.50 s", "1 MIDI event after the end of the output (3.00 s) left out"},
         {"out.wav"}},
        {"--at in the tail",
         {"IN", "-o", "DIR/out.wav", "--at", "2.5s", "Lever=Tremolo"},
         0,
         {"at 2.50 s: Lever Tremolo"},
         {"out.wav"}},
        // The demo's lever gives way to the user's.
        {"demo moves its lever", {"--list"}, 0, {"at 6.00 s: Lever Tremolo (the demo's)"}},
        {"--set plays the demo's lever",
         {"--list", "--set", "Lever=Tremolo"},
         0,
         {"schedule  none"}},
        {"--at plays the demo's lever",
         {"--list", "--at", "1s", "Lever=50"},
         0,
         {"schedule  at 1.00 s: Lever 50\n"}},
        // Offline quality unless chosen otherwise.
        {"Brilliant offline", {"--list"}, 0, {"CPUmode    Brilliant", "mode      Brilliant"}},
        {"LowCPU when chosen",
         {"--list", "--set", "CPUmode=LowCPU"},
         0,
         {"CPUmode    LowCPU", "mode      LowCPU (as chosen)"}},
        // Errors that say what is wrong.
        {"1 Hz input",
         {"DIR/slow.wav", "-o", "DIR/out.wav"},
         1,
         {"the input's sample rate, 1 Hz, is out of range"}},
        {"rate beyond the range", {"IN", "-o", "DIR/out.wav", "--rate", "10000000"}, 2, {"--rate"}},
        {"folder as preset file",
         {"IN", "-o", "DIR/out.wav", "--preset-file", "DIR/sub"},
         1,
         {"it is a folder"}},
        {"folder as bank file",
         {"IN", "-o", "DIR/out.wav", "--bank-file", "DIR/sub"},
         1,
         {"it is a folder"}},
        {"folder as plug-in",
         {"IN", "-o", "DIR/out.wav", "--plugin", "DIR/sub"},
         1,
         {"it is a folder"}},
        {"folder as MIDI file",
         {"IN", "-o", "DIR/out.wav", "--midi", "DIR/sub"},
         1,
         {"it is a folder"}},
        {"empty preset name",
         {"IN", "-o", "DIR/out.wav", "--preset", ""},
         2,
         {"--preset needs a value"}},
        {"version", {"--version"}, 0, {"zyl-render 1."}},
        {"help", {"--help"}, 0, {"Usage: zyl-render"}},
        {"zyl-info help", {"--help"}, 0, {"usage: zyl-info"}, {}, -1.0, 0.1, "", ZYL_INFO_PATH},
        {"zyl-info version", {"--version"}, 0, {"zyl-info 1."}, {}, -1.0, 0.1, "", ZYL_INFO_PATH},
        {"zyl-settings help",
         {"--help"},
         0,
         {"usage: zyl-settings"},
         {},
         -1.0,
         0.1,
         "",
         ZYL_SETTINGS_PATH},
        {"zyl-settings version",
         {"--version"},
         0,
         {"zyl-settings 1."},
         {},
         -1.0,
         0.1,
         "",
         ZYL_SETTINGS_PATH},
        // Pipelines: WAV in on standard input, WAV out on standard output.
        {"standard input to standard output",
         {"-", "-o", "-", "--tail", "0"},
         0,
         {"RIFF", "rendered  - through Zyl Torvel"},
         {},
         -1.0,
         0.1,
         "in.wav"},
        {"standard input to a file",
         {"-", "-o", "DIR/out.flac", "--tail", "0"},
         0,
         {"rendered"},
         {"out.flac"},
         1.0,
         0.1,
         "half.flac"},
        {"piped WAV without a length",
         {"-", "-o", "DIR/out.wav", "--tail", "0"},
         0,
         {"rendered"},
         {"out.wav"},
         1.0,
         0.1,
         "streamed.wav",
         ZYL_RENDER_PATH,
         "input ends early"},
        // Refused as before.
        {"missing input", {"DIR/none.wav", "-o", "DIR/out.wav"}, 1, {"no such file"}},
        {"folder as input", {"DIR/sub", "-o", "DIR/out.wav"}, 1, {"it is a folder"}},
        {"not audio", {"DIR/text.wav", "-o", "DIR/out.wav"}, 1, {"not an audio file"}},
        {"unknown output format",
         {"IN", "-o", "DIR/out.xyz"},
         1,
         {"cannot tell the output format"}},
        {"flac cannot hold float",
         {"IN", "-o", "DIR/out.flac", "--bits", "32"},
         1,
         {"FLAC cannot hold 32-bit"}},
        {"bit depth", {"IN", "-o", "DIR/out.wav", "--bits", "20"}, 2, {"--bits"}},
        {"no output given", {"IN"}, 2, {"no output file"}},
        {"missing plug-in",
         {"IN", "-o", "DIR/out.wav", "--plugin", "DIR/none.so"},
         1,
         {"cannot load plug-in"}},
        {"library that is no plug-in",
         {"IN", "-o", "DIR/out.wav", "--plugin", "/lib/x86_64-linux-gnu/libm.so.6"},
         1,
         {"neither VSTPluginMain nor main"}},
        {"unknown parameter",
         {"IN", "-o", "DIR/out.wav", "--set", "Levr=Tremolo"},
         1,
         {"unknown parameter \"Levr\"; did you mean Lever?"}},
        {"assignment without value",
         {"IN", "-o", "DIR/out.wav", "--set", "Lever"},
         1,
         {"expected NAME=VALUE"}},
        {"value out of range",
         {"IN", "-o", "DIR/out.wav", "--set", "Lever=150"},
         1,
         {"outside its range 1 .. 99"}},
        {"automation beyond the input",
         {"IN", "-o", "DIR/out.wav", "--at", "5s", "Lever=Tremolo"},
         1,
         {"beyond the end of the output (3.00 s with the tail)"}},
        {"unreadable time",
         {"IN", "-o", "DIR/out.wav", "--at", "soon", "Lever=Tremolo"},
         1,
         {"cannot read the time \"soon\""}},
        {"malformed MIDI file",
         {"IN", "-o", "DIR/out.wav", "--midi", "DIR/text.wav"},
         1,
         {"cannot read MIDI file"}},
        {"missing MIDI file",
         {"IN", "-o", "DIR/out.wav", "--midi", "DIR/none.mid"},
         1,
         {"cannot open MIDI file"}},
        {"output folder missing", {"IN", "-o", "DIR/no/out.wav"}, 1, {"does not exist"}},
        {"output folder not writable",
         {"IN", "-o", "/proc/out.wav"},
         1,
         {"cannot write into folder"}},
        {"unknown preset",
         {"IN", "-o", "DIR/out.wav", "--preset", "Nonesuch"},
         1,
         {"unknown preset \"Nonesuch\""}},
        {"preset number out of range",
         {"IN", "-o", "DIR/out.wav", "--preset", "999"},
         1,
         {"there is no preset 999"}},
        {"foreign preset file",
         {"IN", "-o", "DIR/out.wav", "--preset-file", "DIR/text.wav"},
         1,
         {"is not a preset file of this plug-in (Zt7k)"}},
        {"64-bit with a plug-in that lacks it",
         {"IN", "-o", "DIR/out.wav", "--double", "--plugin", kOtherMakersPlugin},
         1,
         {"cannot process 64-bit samples"}},
        {"MIDI for a plug-in that takes none",
         {"IN", "-o", "DIR/out.wav", "--midi", "DIR/text.wav", "--plugin", kOtherMakersPlugin},
         1,
         {"takes no MIDI"}},
    };
    for (const ToolCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        // A run counts as foreign when any argument is exactly the other maker's plug-in path; it
        // then runs without leak detection.
        const bool foreign =
            std::find(c.args.begin(), c.args.end(), kOtherMakersPlugin) != c.args.end();
        if (foreign && !std::filesystem::exists(kOtherMakersPlugin))
            continue; // reported by HostsAnotherMakersPlugin
        ScratchFolder folder;
        // The fixtures are made, and their names recorded, before the run, so the run's additions
        // can be told apart.
        const std::vector<std::string> fixtures = makeFixtures(folder, c.args);
        std::vector<std::string> args;
        for (const std::string& a : c.args)
            args.push_back(expand(a, folder));
        // standardInput names a fixture in the folder; empty means runProgram feeds /dev/null.
        const std::string input = *c.standardInput == '\0' ? "" : folder / c.standardInput;

        const ToolRun run = runProgram(c.program, args, folder, foreign, input);
        EXPECT_EQ(run.status, c.status) << run.err;
        // A message may appear on either stream. A failure prints only the first 4000 characters
        // of standard output, which holds WAV bytes when the output is "-".
        for (const std::string& message : c.messages)
            EXPECT_TRUE(run.out.find(message) != std::string::npos ||
                        run.err.find(message) != std::string::npos)
                << message << "\nout: " << run.out.substr(0, 4000) << "\nerr: " << run.err;
        // notSaid is checked only when set, and then on both streams.
        if (*c.notSaid != '\0')
        {
            EXPECT_EQ(run.out.find(c.notSaid), std::string::npos) << run.out;
            EXPECT_EQ(run.err.find(c.notSaid), std::string::npos) << run.err;
        }
        if (c.status != 0)
        {
            // A refusal writes exactly one line to standard error, starting with "zyl-render: ",
            // and nothing to standard output.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_EQ(run.err.rfind("zyl-render: ", 0), 0u) << run.err;
            EXPECT_EQ(run.out, "");
        }
        // added is what the run left: entries not in the fixture list, sorted to compare with
        // left.
        std::vector<std::string> added;
        for (const std::string& name : folder.entries())
            if (std::find(fixtures.begin(), fixtures.end(), name) == fixtures.end())
                added.push_back(name);
        std::sort(added.begin(), added.end());
        EXPECT_EQ(added, c.left);
        // The length is checked only when leftSec is given and exactly one file was left.
        if (c.leftSec >= 0.0 && c.left.size() == 1)
        {
            const AudioInfo out = readAudioInfo(folder / c.left.front());
            EXPECT_TRUE(out.opened);
            if (out.opened)
            {
                // The length in seconds is frames / rate. The cut WAV gives 44089 / 44100, about
                // 1.00, inside the default 0.1 s tolerance.
                EXPECT_NEAR(static_cast<double>(out.frames) / out.rateHz, c.leftSec,
                            c.leftToleranceSec);
            }
        }
    }
}

// A render ended by Ctrl-C, kill or a closed terminal removes its unfinished
// file, says so, and exits as the shell expects of a program ended by that
// signal.
TEST(RenderTool, SignalsEndARenderWithNoFileLeft)
{
    // Each of SIGINT, SIGTERM and SIGHUP gets a fresh folder and a fresh child process.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(strsignal(signal));
        ScratchFolder folder;
        // Standard error goes to a file beside the folder, so it stays out of entries().
        const std::string errPath = folder.path.string() + ".err";
        const std::string output = folder / "out.wav";
        // fork and exec are used instead of runProgram so the test holds the child's pid and can
        // signal it.
        const pid_t child = fork();
        if (child == 0)
        {
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int none = open("/dev/null", O_RDWR);
            // In the child, standard input and output go to /dev/null and standard error to the
            // file.
            dup2(none, STDIN_FILENO);
            dup2(none, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            // The demo with ten minutes of tail in small blocks: long enough to be caught.
            execl(ZYL_RENDER_PATH, "zyl-render", "-q", "-o", output.c_str(), "--tail", "600",
                  "--block", "64", static_cast<char*>(nullptr));
            // Reached only if execl fails; _exit leaves at once without running the test's exit
            // handlers inside the child.
            _exit(127);
        }
        ASSERT_GT(child, 0);
        // The hidden file shows the render is under way.
        bool started = false;
        // Polls up to 3000 times at 10 ms, about 30 s, for a .part file to appear.
        for (int wait = 0; wait < 3000 && !started; ++wait)
        {
            const auto names = folder.entries();
            started = std::any_of(names.begin(), names.end(),
                                  [](const std::string& n)
                                  { return n.find(".part") != std::string::npos; });
            if (!started) usleep(10000);
        }
        EXPECT_TRUE(started);
        // The signal is sent only once the render has started, so a real temporary must be cleaned
        // up.
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child must exit normally with status 128 + signal, which is 130 for SIGINT, not die
        // by the signal.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_NE(fileText(errPath).find("zyl-render: interrupted: no output file written"),
                  std::string::npos)
            << fileText(errPath);
        // Neither out.wav nor its .part file may remain.
        EXPECT_TRUE(folder.entries().empty());
        // The error file lies outside the folder, so it is removed here.
        std::remove(errPath.c_str());
    }
}

// Hidden files of runs killed outright (kill -9) are removed by the next run
// of the same output; a render still writing its own keeps it.
TEST(RenderTool, HiddenFilesOfKilledRunsAreRemovedAndLiveOnesKept)
{
    ScratchFolder folder;
    writeChordFile(folder / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 0.2);
    // Three hidden files named like temporaries: two for out.wav and one for another output.
    std::ofstream(folder / ".out.wav.AbCdEf.part") << "left by a killed run";
    std::ofstream(folder / ".out.wav.GhIjKl.part") << "still being written";
    std::ofstream(folder / ".other.wav.MnOpQr.part") << "another output's";
    // A live render holds a lock on its hidden file.
    const int live = open((folder / ".out.wav.GhIjKl.part").c_str(), O_RDWR);
    ASSERT_EQ(flock(live, LOCK_EX), 0);

    const ToolRun run =
        runTool({folder / "in.wav", "-o", folder / "out.wav", "--tail", "0"}, folder);
    // The lock is released only after the run has finished.
    close(live);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> names = folder.entries();
    std::sort(names.begin(), names.end());
    // Only the unlocked temporary of out.wav is gone. The locked one and the other output's remain
    // beside the input and the result.
    EXPECT_EQ(names, (std::vector<std::string>{".other.wav.MnOpQr.part", ".out.wav.GhIjKl.part",
                                               "in.wav", "out.wav"}));
}

// A sine at -95 dBFS is 0.58 of the last bit of a 16-bit word. Dithered, it
// keeps its level and gains no offset; rounded plainly, it turns into a
// square of a few values.
TEST(RenderTool, SixteenBitOutputIsDitheredUnlessAskedNotTo)
{
    constexpr int kRateHz = 44100;
    constexpr double kHz = 1000.0;
    // 10^(-95/20) is about 1.78e-5 of full scale; times 32768 that is about 0.58 steps of a 16-bit
    // word.
    const double stepsAmplitude = std::pow(10.0, -95.0 / 20.0) * 32768.0;
    ScratchFolder folder;
    {
        SF_INFO info{};
        info.samplerate = kRateHz;
        info.channels = 1;
        // A float file holds the quiet sine with no quantisation of its own.
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open((folder / "quiet.wav").c_str(), SFM_WRITE, &info);
        std::vector<double> samples(kRateHz);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = stepsAmplitude / 32768.0 * std::sin(2.0 * M_PI * kHz * i / kRateHz);
        sf_writef_double(file, samples.data(), kRateHz);
        sf_close(file);
    }
    for (const bool dither : {true, false})
    {
        SCOPED_TRACE(dither ? "dithered" : "--no-dither");
        // Bypassed, the plug-in hands the input on unchanged.
        std::vector<std::string> args = {
            folder / "quiet.wav", "-o", folder / "out.wav", "--bits", "16", "--tail", "0", "--set",
            "Bypass=On"};
        // The same render runs once with dither and once with --no-dither.
        if (!dither) args.push_back("--no-dither");
        const ToolRun run = runTool(args, folder);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto out = readAudio(folder / "out.wav");
        ASSERT_FALSE(out.empty());
        // Past the bypass's short blend.
        const std::size_t from = kRateHz / 10;
        double sum = 0.0;
        double projection = 0.0;
        bool onlyNearestSteps = true;
        for (std::size_t i = from; i < out[0].size(); ++i)
        {
            // Each sample is measured in 16-bit steps.
            const double steps = out[0][i] * 32768.0;
            sum += steps;
            // This projects the output onto the test sine. Since sin² averages 1/2, 2 × projection
            // / count recovers the amplitude, about 0.58 steps here.
            projection += steps * std::sin(2.0 * M_PI * kHz * i / kRateHz);
            // Without dither each sample must be one of the steps -1, 0 or 1.
            onlyNearestSteps = onlyNearestSteps && std::abs(steps) <= 1.0;
        }
        const double count = static_cast<double>(out[0].size() - from);
        EXPECT_NEAR(sum / count, 0.0, 0.05); // no offset
        if (dither)
            EXPECT_NEAR(2.0 * projection / count, stepsAmplitude, 0.05 * stepsAmplitude);
        else
            EXPECT_TRUE(onlyNearestSteps);
    }
}
