// Small generated inputs and a runner for the render host's tests.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A fresh folder, removed with everything in it at the end of the test.
class ScratchFolder
{
  public:
    // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array rather than a
    // string literal. Each folder gets a unique name.
    ScratchFolder()
    {
        char pattern[] = "/tmp/zyl-render-test-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ScratchFolder()
    {
        // The error_code overload keeps remove_all from throwing in a destructor; a failure to
        // remove is ignored.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // folder / "x" joins a name to the folder and returns a std::string, ready for sndfile calls
    // and command lines.
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    // Everything in the folder, for checking that nothing half-written is left.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        // directory_iterator lists hidden dot files too, in no set order, so callers sort before
        // comparing more than one name.
        for (const auto& e : std::filesystem::directory_iterator(path))
            names.push_back(e.path().filename().string());
        return names;
    }
    std::filesystem::path path;
};

// A chord of three sines at -12 dBFS each, `seconds` long.
inline void writeChordFile(const std::string& path, int format, int channels, int rateHz,
                           double seconds)
{
    SF_INFO info{};
    info.samplerate = rateHz;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // The frame count is rounded: 0.5 s at 44100 Hz gives 22050.
    const auto frames = static_cast<sf_count_t>(std::llround(seconds * rateHz));
    std::vector<double> samples(static_cast<std::size_t>(frames * channels));
    for (sf_count_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
        {
            const double t = static_cast<double>(i) / rateHz;
            double x = 0.0;
            for (double hz : {220.0, 277.18, 329.63})
                x += 0.25 * std::sin(2.0 * M_PI * hz * (c + 1) * t);
            // Samples are interleaved: frame i, channel c sits at i × channels + c.
            samples[static_cast<std::size_t>(i * channels + c)] = x;
        }
    // sf_writef_double counts in frames, not samples.
    sf_writef_double(file, samples.data(), frames);
    sf_close(file);
}

struct AudioInfo
{
    // opened stays false, and every other field stays zero, when the file cannot be opened.
    bool opened = false;
    int channels = 0;
    int rateHz = 0;
    std::int64_t frames = 0;
    int format = 0;
    double peak = 0.0;
};

inline AudioInfo readAudioInfo(const std::string& path)
{
    AudioInfo a;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return a;
    a.opened = true;
    a.channels = info.channels;
    a.rateHz = info.samplerate;
    a.frames = info.frames;
    a.format = info.format;
    // The whole file is decoded at once, and peak is the largest absolute sample across all
    // channels.
    std::vector<double> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_double(file, samples.data(), info.frames);
    for (double x : samples)
        a.peak = std::max(a.peak, std::abs(x));
    sf_close(file);
    return a;
}

inline std::vector<std::vector<double>> readAudio(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<std::vector<double>> channels(static_cast<std::size_t>(info.channels));
    if (file == nullptr) return channels;
    std::vector<double> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_double(file, samples.data(), info.frames);
    sf_close(file);
    for (std::size_t i = 0; i < samples.size(); ++i)
        channels[i % channels.size()].push_back(samples[i]);
    return channels;
}

struct ToolRun
{
    // Stays -1 unless the program exited normally, for example when a signal ended it.
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the built `program` with `args`, capturing both streams; standard
// input reads `inputPath` (nothing when empty). Under the leak checker,
// `foreignCode` turns leak detection off for a run that loads another
// maker's plug-in: its leaks are not ours to mend.
inline ToolRun runProgram(const std::string& program, const std::vector<std::string>& args,
                          const ScratchFolder& folder, bool foreignCode = false,
                          const std::string& inputPath = "")
{
    std::string command = shellQuoted(program);
    if (foreignCode)
    {
        const char* asan = std::getenv("ASAN_OPTIONS");
        // detect_leaks=0 is appended to any ASAN_OPTIONS already set, after a colon, so the other
        // sanitizer options still apply.
        command = "ASAN_OPTIONS=" +
                  shellQuoted(std::string(asan != nullptr ? asan : "") + ":detect_leaks=0") + " " +
                  command;
    }
    for (const std::string& a : args)
        command += " " + shellQuoted(a);
    // The capture files sit beside the scratch folder, not inside it, so they never show up in
    // entries().
    const std::string out = folder.path.parent_path() / (folder.path.filename().string() + ".out");
    const std::string err = folder.path.parent_path() / (folder.path.filename().string() + ".err");
    command += " >" + shellQuoted(out) + " 2>" + shellQuoted(err) + " <" +
               shellQuoted(inputPath.empty() ? std::string("/dev/null") : inputPath);
    ToolRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = fileText(out);
    run.err = fileText(err);
    // The capture files are removed once read.
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

// Runs the built zyl-render.
inline ToolRun runTool(const std::vector<std::string>& args, const ScratchFolder& folder,
                       bool foreignCode = false)
{
    return runProgram(ZYL_RENDER_PATH, args, folder, foreignCode);
}
