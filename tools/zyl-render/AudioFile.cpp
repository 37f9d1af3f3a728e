/*
 * Maps an output file name and bit depth to a libsndfile format, reads mono or stereo input into
 * planar double buffers, and writes planar double blocks to disk. The writer never writes the
 * target directly: it creates a hidden ".part" file in the target's folder, interleaves each block
 * into it, and only commit() closes it and renames it onto the target. Any writer that is
 * destroyed without a successful commit() removes its partial file, so a failed or interrupted
 * render leaves no half-written output. The readers and writers reuse one interleaving buffer,
 * which grows to the largest block seen.
 */
#include "tools/zyl-render/AudioFile.h"

#include "tools/zyl-render/RenderError.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Returns the extension without its dot, lower-cased: "Take.WAV" gives "wav", and a name with no
// extension gives "".
std::string lowerExtension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

struct Container
{
    const char* extension;
    int format;
    const char* name;
    // Whether a 32-bit floating point encoding may be requested for this container.
    bool holdsFloat;
    bool fixedEncoding; // the codec decides the resolution (Ogg Vorbis)
};

// Output containers by extension.
constexpr Container kContainers[] = {
    {"wav", SF_FORMAT_WAV, "WAV", true, false},
    {"wave", SF_FORMAT_WAV, "WAV", true, false},
    {"aif", SF_FORMAT_AIFF, "AIFF", true, false},
    {"aiff", SF_FORMAT_AIFF, "AIFF", true, false},
    {"flac", SF_FORMAT_FLAC, "FLAC", false, false},
    {"caf", SF_FORMAT_CAF, "CAF", true, false},
    {"w64", SF_FORMAT_W64, "W64", true, false},
    {"ogg", SF_FORMAT_OGG, "Ogg Vorbis", true, true},
    {"oga", SF_FORMAT_OGG, "Ogg Vorbis", true, true},
};

} // namespace

// Worked cases: ("mix.flac", 24) gives FLAC with PCM_24, described as "24-bit FLAC"; ("mix.flac",
// 32) throws; ("mix.ogg", 16) gives Vorbis and ignores the depth, though the depth must still be
// 16, 24 or 32, because that check comes first.
OutputFormat outputFormatFor(const std::string& path, int bits)
{
    const std::string ext = lowerExtension(path);
    const Container* container = nullptr;
    for (const Container& c : kContainers)
        if (ext == c.extension) container = &c;
    if (container == nullptr)
        throw RenderError("cannot tell the output format from \"" + path +
                          "\": use .wav, .aiff, .flac, .ogg, .caf or .w64");
    if (bits != 16 && bits != 24 && bits != 32)
        throw RenderError("--bits must be 16, 24 or 32 (32 is floating point), not " +
                          std::to_string(bits));

    OutputFormat format;
    // Vorbis chooses its own resolution, so the bit depth plays no further part, and the format is
    // not treated as clipping.
    if (container->fixedEncoding)
    {
        format.sndfileFormat = container->format | SF_FORMAT_VORBIS;
        format.description = container->name;
        format.clips = false;
        return format;
    }
    if (bits == 32 && !container->holdsFloat)
        throw RenderError(std::string(container->name) +
                          " cannot hold 32-bit floating point samples: use --bits 16 or 24");
    const int encoding = bits == 16   ? SF_FORMAT_PCM_16
                         : bits == 24 ? SF_FORMAT_PCM_24
                                      : SF_FORMAT_FLOAT;
    format.sndfileFormat = container->format | encoding;
    format.description =
        (bits == 32 ? std::string("32-bit float ") : std::to_string(bits) + "-bit ") +
        container->name;
    // Only integer encodings cut samples at full scale; RenderSession uses this flag to decide
    // whether a peak above 0 dBFS counts as clipped.
    format.clips = bits != 32;
    return format;
}

AudioFileReader::AudioFileReader(const std::string& filePath) : path(filePath)
{
    std::error_code error;
    // The error_code overloads turn filesystem failures into false instead of throwing
    // std::filesystem_error.
    if (!std::filesystem::exists(path, error))
        throw RenderError("cannot open \"" + path + "\": no such file");
    if (std::filesystem::is_directory(path, error))
        throw RenderError("cannot read \"" + path + "\": it is a folder");

    SF_INFO info{};
    file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
    {
        // libsndfile reports unknown formats and unreadable files alike.
        if (access(path.c_str(), R_OK) != 0)
            throw RenderError("cannot read \"" + path + "\": " + std::strerror(errno));
        throw RenderError("cannot read \"" + path +
                          "\": not an audio file in a supported format (WAV, AIFF, FLAC, Ogg)");
    }
    channelCount = info.channels;
    rateHz = info.samplerate;
    frameCount = info.frames;
    // read() writes one plane per channel, so its callers must pass that many planes; the render
    // session provides two.
    if (channelCount < 1 || channelCount > 2)
    {
        // A constructor that throws gets no destructor call, so the handle is closed here before
        // each throw.
        sf_close(file);
        file = nullptr;
        throw RenderError("\"" + path + "\" has " + std::to_string(channelCount) +
                          " channels: only mono and stereo input is supported");
    }
    if (frameCount <= 0)
    {
        sf_close(file);
        file = nullptr;
        throw RenderError("\"" + path + "\" holds no audio");
    }
}

AudioFileReader::~AudioFileReader()
{
    if (file != nullptr) sf_close(file);
}

// De-interleaves up to `count` frames and returns how many were read, which is fewer than `count`
// near the end of the file. For example, a stereo read of 512 frames uses 1024 doubles, and frame
// i of the right channel is at index 2i+1.
std::int64_t AudioFileReader::read(double* const* channels, std::int64_t count)
{
    interleaved.resize(static_cast<std::size_t>(count * channelCount));
    const sf_count_t got = sf_readf_double(file, interleaved.data(), count);
    if (got < 0) throw RenderError("reading \"" + path + "\" failed: " + sf_strerror(file));
    for (std::int64_t i = 0; i < got; ++i)
        for (int c = 0; c < channelCount; ++c)
            channels[c][i] = interleaved[static_cast<std::size_t>(i * channelCount + c)];
    return got;
}

AudioFileWriter::AudioFileWriter(const std::string& filePath, const OutputFormat& format,
                                 int channels, double sampleRateHz)
    : path(filePath), channelCount(channels)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    // A bare name such as "out.wav" has no parent path, so the folder is the current directory.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code error;
    if (fs::is_directory(target, error))
        throw RenderError("cannot write \"" + path + "\": it is a folder");
    if (!fs::is_directory(folder, error))
        throw RenderError("cannot write \"" + path + "\": folder \"" + folder.string() +
                          "\" does not exist");

    // A hidden name beside the target keeps the final rename on one file system.
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX.part")).string();
    // mkstemps rewrites its template in place, so it needs a writable copy with a terminating zero
    // byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // The suffix length 5 covers ".part", so the six X characters just before it are the ones
    // replaced. For example, "renders/mix.wav" becomes "renders/.mix.wav.XXXXXX.part".
    const int fd = mkstemps(name.data(), 5);
    if (fd < 0)
        throw RenderError("cannot write into folder \"" + folder.string() +
                          "\": " + std::strerror(errno));
    partPath.assign(name.data());
    // mkstemp creates the file private; give it the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);

    SF_INFO info{};
    // libsndfile takes an integer rate, so 44100.4 becomes 44100.
    info.samplerate = static_cast<int>(sampleRateHz + 0.5);
    info.channels = channels;
    info.format = format.sndfileFormat;
    if (!sf_format_check(&info))
    {
        close(fd);
        // The file is not yet open here, so discard() only removes the part file. The descriptor
        // was closed just above.
        discard();
        throw RenderError("cannot write " + format.description + " with " +
                          std::to_string(channels) + " channels at " +
                          std::to_string(info.samplerate) + " Hz");
    }
    // SF_TRUE hands the descriptor to libsndfile, which closes it in sf_close.
    file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (file == nullptr)
    {
        close(fd);
        discard();
        throw RenderError("cannot write \"" + path + "\": " + sf_strerror(nullptr));
    }
    // Integer files keep an overshoot at full scale instead of wrapping around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

// After a successful commit(), both the handle and partPath are cleared, so this removes nothing;
// otherwise it deletes the unfinished part file.
AudioFileWriter::~AudioFileWriter()
{
    discard();
}

void AudioFileWriter::write(const double* const* channels, std::int64_t count)
{
    interleaved.resize(static_cast<std::size_t>(count * channelCount));
    for (std::int64_t i = 0; i < count; ++i)
        for (int c = 0; c < channelCount; ++c)
            interleaved[static_cast<std::size_t>(i * channelCount + c)] = channels[c][i];
    // A short write throws, and the part file stays until commit() or destruction removes or
    // renames it.
    if (sf_writef_double(file, interleaved.data(), count) != count)
        throw RenderError("writing \"" + path + "\" failed: " + sf_strerror(file));
}

void AudioFileWriter::commit()
{
    // Closing first flushes the header and the data before the rename makes the file visible.
    // Setting the handle to null keeps discard() from closing it a second time.
    const int closed = sf_close(file);
    file = nullptr;
    if (closed != 0)
    {
        discard();
        throw RenderError("writing \"" + path + "\" failed: " + sf_error_number(closed));
    }
    // On POSIX, rename onto an existing target within one file system replaces it in a single
    // step.
    if (std::rename(partPath.c_str(), path.c_str()) != 0)
    {
        // errno is saved first because discard() calls remove, which may change it.
        const std::string reason = std::strerror(errno);
        discard();
        throw RenderError("cannot write \"" + path + "\": " + reason);
    }
    // With partPath cleared, the destructor leaves the renamed file alone.
    partPath.clear();
}

// This can be called repeatedly: each step clears the handle or path it has just released.
void AudioFileWriter::discard() noexcept
{
    if (file != nullptr)
    {
        sf_close(file);
        file = nullptr;
    }
    if (!partPath.empty())
    {
        std::remove(partPath.c_str());
        partPath.clear();
    }
}
