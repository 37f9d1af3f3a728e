/*
 * Defines zyl-render's options with CLI11, fills a CommandLine from argv and returns an exit
 * status when the program must stop at once. Help and version go to standard output with status 0,
 * and usage errors go to standard error with status 2. After parsing, the code checks what CLI11
 * does not: empty values for file and preset options, and a missing output outside --list.
 * defaultPluginPath supplies the plug-in when --plugin is not given.
 */
#include "apps/zyl-render/CommandLine.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

namespace
{

// The file name looked for beside the executable and in the build tree, and returned as it stands
// when neither place holds it.
constexpr const char* kPluginFile = "Zyl Torvel_x64.so";

// Printed below the option list in --help.
constexpr const char* kFooter = R"(
VALUE (--set, --at) is what the plug-in shows: a number in its unit
(HSlowSpd=0.8 or 0.8Hz, Drive=-3dB, Size=3, Lever=50; the unit is needed
where the display changes scale: HAccel=617ms, DLPF=2kHz) or one of its
words, spaces and case aside (Lever=Tremolo, Setup="Front Side",
MIDIchl=2 or OMNI). A normalised value 0..1 is written @0.8. TIME is 12,
12.5s, 800ms, 1:02.5 or 44100smp. Changes from --at and --midi land on their
exact sample.

Without INPUT a 20-second organ demo is rendered, its lever going Chorale,
Tremolo, Chorale (unless --set, --at or --midi play the lever).

An offline render runs Zyl Torvel in its Brilliant CPU mode unless --set,
--at or a preset file choose the mode. 16- and 8-bit output is dithered.
The output may not be one of the input files. With -o - the summary goes to
standard error. Exit status: 0 done, 1 failed, 2 wrong command line,
130/143/129 interrupted (Ctrl-C, SIGTERM, SIGHUP), with no file left.

Examples:
  zyl-render -o demo.wav
  zyl-render organ.flac -o organ-fast.wav --set Lever=Tremolo
  zyl-render organ.wav -o take.flac --at 8s Lever=Tremolo --at 20s Lever=Chorale
  zyl-render organ.wav -o take.wav --midi pedal.mid --preset 3
  sox in.flac -t wav - | zyl-render - -o - --set Size=3 | ffmpeg -i - out.m4a
  zyl-render --list --preset "Old Rotary" --set Lever=Tremolo
)";

} // namespace

std::string defaultPluginPath()
{
    namespace fs = std::filesystem;
    std::error_code error;
    // /proc/self/exe holds the running program's own path on Linux. When it cannot be read, the
    // search is skipped and only the fallbacks below remain.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error)
    {
        // Installed beside the program, or the build tree's apps/zyl-render/.
        for (const fs::path& candidate :
             {self.parent_path() / kPluginFile, self.parent_path() / ".." / ".." / kPluginFile})
            if (fs::is_regular_file(candidate, error))
                return fs::weakly_canonical(candidate, error).string();
    }
#ifdef ZYL_BUILT_PLUGIN_PATH
    // A path fixed at compile time, used when the build defines one.
    return ZYL_BUILT_PLUGIN_PATH;
#else
    return kPluginFile;
#endif
}

std::optional<int> parseCommandLine(int argc, const char* const* argv, CommandLine& out)
{
    CLI::App app{"Renders audio through a VST 2.4 plug-in (by default Zyl Torvel, the rotary "
                 "speaker) offline, from a file or from a built-in organ demo."};
    app.name("zyl-render");
    app.footer(kFooter);
    app.get_formatter()->column_width(30);

    RenderOptions& r = out.render;
    // ZYL_VERSION must be defined when this file is compiled, or it will not build.
    app.set_version_flag("--version", std::string("zyl-render ") + ZYL_VERSION);
    app.add_option("INPUT", r.input,
                   "Audio file: WAV, AIFF, FLAC or Ogg, mono or stereo; - reads standard input")
        ->type_name("FILE");
    app.add_option("-o,--output", r.output,
                   "Output file; its extension picks the format (.wav .aiff .flac .ogg .caf "
                   ".w64); - writes WAV to standard output")
        ->type_name("FILE");
    app.add_option("--plugin", out.pluginPath, "VST 2.4 plug-in library (default: Zyl Torvel)")
        ->type_name("FILE.so");
    app.add_option("--bits", r.bits, "8, 16, 24 or 32 (floating point)")
        ->type_name("BITS")
        ->default_val(24)
        ->check(CLI::IsMember({8, 16, 24, 32}));
    bool noDither = false;
    app.add_flag("--no-dither", noDither, "No TPDF dither on 16- and 8-bit output");
    app.add_option("--tail", r.tail, "Silence after the input, so the room rings out")
        ->type_name("TIME")
        ->default_val("2s");
    app.add_option("--preset", r.preset, "Preset by name or number from 1 (see --list)")
        ->type_name("NAME|NUMBER");
    app.add_option("--preset-file", r.presetFile, "Load a preset file into the current preset")
        ->type_name("FILE.zyl");
    app.add_option("--bank-file", r.bankFile, "Load a bank file; its first preset is selected")
        ->type_name("FILE.zyw");
    app.add_option("--set", r.settings, "Set a parameter before rendering (repeatable)")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    app.add_option("--at", r.automation, "Change a parameter at TIME (repeatable)")
        ->type_name("TIME NAME=VALUE")
        ->allow_extra_args(false);
    app.add_option("--midi", r.midiFile,
                   "Standard MIDI File played into the plug-in (mod wheel, sustain pedal)")
        ->type_name("FILE.mid");
    app.add_option("--block", r.blockFrames, "Largest block in frames")
        ->type_name("FRAMES")
        ->default_val(512)
        ->check(CLI::Range(1, 65536));
    app.add_flag("--double", r.doublePrecision, "Process 64-bit samples");
    app.add_option("--rate", r.rateHz, "Resample the input first and render at that rate")
        ->type_name("HZ")
        ->check(CLI::Range(8000.0, 768000.0));
    app.add_flag("-q,--quiet", out.quiet, "No progress bar");
    app.add_flag("--list", out.list,
                 "Show the plug-in's identity, parameters with their values (after --preset, "
                 "--set and the files given) and presets, and what would be scheduled; render "
                 "nothing");

    try
    {
        // In CLI11, help and version are thrown as ParseError subclasses, so they must be caught
        // before the general handler or --help would be reported as an error.
        app.parse(argc, argv);
    }
    catch (const CLI::CallForHelp&)
    {
        std::cout << app.help();
        return 0;
    }
    catch (const CLI::CallForVersion&)
    {
        std::cout << app.version() << "\n";
        return 0;
    }
    catch (const CLI::ParseError& e)
    {
        std::cerr << "zyl-render: " << e.what() << " (see zyl-render --help)\n";
        return 2;
    }
    // --no-dither is a plain flag, and the options keep the positive sense.
    r.dither = !noDither;
    // CLI11 accepts "" as a value. An empty --plugin would then quietly fall back to the default
    // plug-in below, so any of these options given as an empty text is refused with status 2.
    for (const char* option : {"--preset", "--preset-file", "--bank-file", "--midi", "--plugin"})
        if (app.count(option) > 0 && app.get_option(option)->as<std::string>().empty())
        {
            std::cerr << "zyl-render: " << option
                      << " needs a value, not an empty text (see zyl-render --help)\n";
            return 2;
        }
    // The default is looked up only after a successful parse, so help and usage errors never
    // search the file system.
    if (out.pluginPath.empty()) out.pluginPath = defaultPluginPath();
    // --list renders nothing, so it is the only case that may go without -o.
    if (!out.list && r.output.empty())
    {
        std::cerr << "zyl-render: no output file: give -o OUTPUT (see zyl-render --help)\n";
        return 2;
    }
    // No value means parsing succeeded and the caller goes on with the filled CommandLine.
    return std::nullopt;
}
