#include "apps/zyl-render/AudioFile.h"

#include "apps/zyl-render/RenderError.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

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

OutputFormat outputFormatFor(const std::string& path, int bits)
{
    // Standard output is always WAV: nothing names another format there.
    const std::string ext = path == kStandardStream ? std::string("wav") : lowerExtension(path);
    const Container* container = nullptr;
    for (const Container& c : kContainers)
        if (ext == c.extension) container = &c;
    if (container == nullptr)
        throw RenderError("cannot tell the output format from \"" + path +
                          "\": use .wav, .aiff, .flac, .ogg, .caf or .w64");
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw RenderError("--bits must be 8, 16, 24 or 32 (32 is floating point), not " +
                          std::to_string(bits));

    OutputFormat format;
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
    // 8-bit WAV is unsigned by definition; the other containers are signed.
    const int eightBit = container->format == SF_FORMAT_WAV ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8;
    const int encoding = bits == 8    ? eightBit
                         : bits == 16 ? SF_FORMAT_PCM_16
                         : bits == 24 ? SF_FORMAT_PCM_24
                                      : SF_FORMAT_FLOAT;
    format.sndfileFormat = container->format | encoding;
    format.description =
        (bits == 32 ? std::string("32-bit float ") : std::to_string(bits) + "-bit ") +
        container->name;
    format.clips = bits != 32;
    format.ditheredBits = bits <= 16 ? bits : 0;
    return format;
}

namespace
{

// The name a message uses for `path`.
std::string quotedName(const std::string& path)
{
    return path == kStandardStream ? std::string("standard input") : "\"" + path + "\"";
}

// Copies standard input into an unnamed temporary file, so that it can be
// read twice (counted, then rendered) like any other file.
int spoolStandardInput()
{
    std::FILE* spool = std::tmpfile();
    if (spool == nullptr)
        throw RenderError(std::string("cannot keep standard input: ") + std::strerror(errno));
    std::vector<char> buffer(1 << 16);
    for (;;)
    {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got == 0) break;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 || std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), spool) !=
                           static_cast<std::size_t>(got))
        {
            std::fclose(spool);
            throw RenderError(std::string("cannot read standard input: ") + std::strerror(errno));
        }
    }
    std::fflush(spool);
    const int fd = dup(fileno(spool));
    lseek(fd, 0, SEEK_SET);
    std::fclose(spool);
    return fd;
}

std::uint32_t littleEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// Frames a WAV file's data chunk claims to hold, or -1 when it is no plain
// RIFF WAV. libsndfile quietly shortens the count of a cut file to what is
// there, so the claim is read here to tell the user the file was cut.
std::int64_t claimedWavFrames(int fd)
{
    unsigned char head[12];
    if (pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head) ||
        std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return -1;
    std::uint32_t blockBytes = 0;
    off_t at = 12;
    // A WAV file has a handful of chunks; a bound keeps a damaged one from looping.
    for (int chunk = 0; chunk < 64; ++chunk)
    {
        unsigned char chunkHead[8];
        if (pread(fd, chunkHead, sizeof chunkHead, at) != static_cast<ssize_t>(sizeof chunkHead))
            return -1;
        const std::uint32_t size = littleEndian(chunkHead + 4, 4);
        if (std::memcmp(chunkHead, "fmt ", 4) == 0 && size >= 16)
        {
            unsigned char format[16];
            if (pread(fd, format, sizeof format, at + 8) != static_cast<ssize_t>(sizeof format))
                return -1;
            blockBytes = littleEndian(format + 12, 2);
        }
        // Writers that stream into a pipe cannot know the length and put a
        // placeholder near 4 GiB there (or 0): no claim at all.
        constexpr std::uint32_t kStreamedSize = 0x7FFF0000u;
        if (std::memcmp(chunkHead, "data", 4) == 0)
            return blockBytes == 0 || size >= kStreamedSize
                       ? -1
                       : static_cast<std::int64_t>(size / blockBytes);
        at += 8 + static_cast<off_t>(size) + (size & 1); // chunks are padded to even sizes
    }
    return -1;
}

std::string secondsText(std::int64_t frames, double rateHz)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(frames) / rateHz);
    return text;
}

} // namespace

AudioFileReader::AudioFileReader(const std::string& filePath) : path_(filePath)
{
    int fd = -1;
    if (path_ == kStandardStream)
        fd = spoolStandardInput();
    else
    {
        std::error_code error;
        if (!std::filesystem::exists(path_, error))
            throw RenderError("cannot open \"" + path_ + "\": no such file");
        if (std::filesystem::is_directory(path_, error))
            throw RenderError("cannot read \"" + path_ + "\": it is a folder");
        fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw RenderError("cannot read \"" + path_ + "\": " + std::strerror(errno));
    }

    // The header's length is a claim, not a fact: a cut file holds less.
    // The file is decoded once to count what is really there, then opened
    // again for the render.
    SF_INFO info{};
    file_ = sf_open_fd(dup(fd), SFM_READ, &info, SF_TRUE);
    if (file_ == nullptr)
    {
        close(fd);
        throw RenderError("cannot read " + quotedName(path_) +
                          ": not an audio file in a supported format (WAV, AIFF, FLAC, Ogg)");
    }
    channelCount_ = info.channels;
    rateHz_ = info.samplerate;
    if (channelCount_ < 1 || channelCount_ > 2)
    {
        close(fd);
        throw RenderError(quotedName(path_) + " has " + std::to_string(channelCount_) +
                          " channels: only mono and stereo input is supported");
    }
    std::vector<float> scratch(static_cast<std::size_t>(4096 * channelCount_));
    for (sf_count_t got = 0; (got = sf_readf_float(file_, scratch.data(), 4096)) > 0;)
        frameCount_ += got;
    sf_close(file_);
    file_ = nullptr;

    const std::int64_t wavClaim = claimedWavFrames(fd);
    // libsndfile answers "as long as can be" when it cannot find the end of
    // an Ogg stream, which happens when the file is cut.
    const std::int64_t claimed = wavClaim >= 0                 ? wavClaim
                                 : info.frames == SF_COUNT_MAX ? -1
                                                               : info.frames;
    if (frameCount_ <= 0)
    {
        close(fd);
        throw RenderError(quotedName(path_) + (claimed > 0 ? " is damaged: no audio decodes from it"
                                                           : " holds no audio"));
    }
    if (claimed > frameCount_)
        shortfall_ = "input ends early: " + secondsText(frameCount_, rateHz_) + " of " +
                     secondsText(claimed, rateHz_) + " decoded";
    else if (claimed < 0)
        shortfall_ = "input ends early: " + secondsText(frameCount_, rateHz_) +
                     " decoded; the file is cut or damaged, its length cannot be read";

    lseek(fd, 0, SEEK_SET);
    SF_INFO again{};
    file_ = sf_open_fd(fd, SFM_READ, &again, SF_TRUE);
    if (file_ == nullptr)
        throw RenderError("cannot read " + quotedName(path_) + ": " + sf_strerror(nullptr));
}

AudioFileReader::~AudioFileReader()
{
    if (file_ != nullptr) sf_close(file_);
}

std::int64_t AudioFileReader::read(double* const* channels, std::int64_t count)
{
    interleaved_.resize(static_cast<std::size_t>(count * channelCount_));
    // Never past the frames counted at the start: the file cannot change
    // what the render was planned on.
    count = std::min(count, frameCount_ - delivered_);
    const sf_count_t got = count > 0 ? sf_readf_double(file_, interleaved_.data(), count) : 0;
    if (got < 0)
        throw RenderError("reading " + quotedName(path_) + " failed: " + sf_strerror(file_));
    delivered_ += got;
    for (std::int64_t i = 0; i < got; ++i)
        for (int c = 0; c < channelCount_; ++c)
            channels[c][i] = interleaved_[static_cast<std::size_t>(i * channelCount_ + c)];
    return got;
}

namespace
{

// A run that was killed outright (SIGKILL, a power cut) leaves its hidden
// temporary file behind. A running render holds a lock on its own, so a
// file that can be locked has no owner and goes.
void removeStaleParts(const std::filesystem::path& folder, const std::string& targetName)
{
    const std::string prefix = "." + targetName + ".";
    const std::string suffix = ".part";
    constexpr std::size_t kRandomChars = 6; // the XXXXXX of mkstemps
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + kRandomChars + suffix.size() ||
            name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
            !entry.is_regular_file(error))
            continue;
        const int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(entry.path().c_str());
        close(fd);
    }
}

} // namespace

AudioFileWriter::AudioFileWriter(const std::string& filePath, const OutputFormat& format,
                                 int channels, double sampleRateHz)
    : path_(filePath), channelCount_(channels)
{
    namespace fs = std::filesystem;
    int fd = -1;
    if (path_ == kStandardStream)
    {
        // WAV needs its header rewritten at the end, which a pipe cannot do:
        // the render goes to an unnamed temporary file, copied out in commit().
        char name[] = "/tmp/zyl-render-XXXXXX";
        fd = mkstemp(name);
        if (fd < 0)
            throw RenderError(std::string("cannot make a temporary file for standard output: ") +
                              std::strerror(errno));
        ::unlink(name);
        streamFd_ = dup(fd);
    }
    else
    {
        const fs::path target(path_);
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        std::error_code error;
        if (fs::is_directory(target, error))
            throw RenderError("cannot write \"" + path_ + "\": it is a folder");
        if (!fs::is_directory(folder, error))
            throw RenderError("cannot write \"" + path_ + "\": folder \"" + folder.string() +
                              "\" does not exist");
        removeStaleParts(folder, target.filename().string());

        // A hidden name beside the target keeps the final rename on one file system.
        std::string pattern =
            (folder / ("." + target.filename().string() + ".XXXXXX.part")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd = mkstemps(name.data(), 5);
        if (fd < 0)
            throw RenderError("cannot write into folder \"" + folder.string() +
                              "\": " + std::strerror(errno));
        partPath_.assign(name.data());
        // Held until the file is closed: it tells a later run that this one is alive.
        flock(fd, LOCK_EX);
        // mkstemp creates the file private; give it the usual permissions.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRateHz + 0.5);
    info.channels = channels;
    info.format = format.sndfileFormat;
    if (!sf_format_check(&info))
    {
        close(fd);
        discard();
        throw RenderError("cannot write " + format.description + " with " +
                          std::to_string(channels) + " channels at " +
                          std::to_string(info.samplerate) + " Hz");
    }
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (file_ == nullptr)
    {
        close(fd);
        discard();
        throw RenderError("cannot write \"" + path_ + "\": " + sf_strerror(nullptr));
    }
    // Integer files keep an overshoot at full scale instead of wrapping around.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (format.ditheredBits > 0)
        quantiser_ = std::make_unique<Quantiser>(format.ditheredBits, format.dither);
}

AudioFileWriter::~AudioFileWriter()
{
    discard();
}

void AudioFileWriter::write(const double* const* channels, std::int64_t count)
{
    if (quantiser_)
    {
        // Short words are rounded here, with or without dither, and handed
        // on left-aligned in 32 bits, which libsndfile stores unchanged.
        quantised_.resize(static_cast<std::size_t>(count * channelCount_));
        for (std::int64_t i = 0; i < count; ++i)
            for (int c = 0; c < channelCount_; ++c)
                quantised_[static_cast<std::size_t>(i * channelCount_ + c)] =
                    quantiser_->quantise(channels[c][i]);
        if (sf_writef_int(file_, quantised_.data(), count) != count)
            throw RenderError("writing \"" + path_ + "\" failed: " + sf_strerror(file_));
        return;
    }
    interleaved_.resize(static_cast<std::size_t>(count * channelCount_));
    for (std::int64_t i = 0; i < count; ++i)
        for (int c = 0; c < channelCount_; ++c)
            interleaved_[static_cast<std::size_t>(i * channelCount_ + c)] = channels[c][i];
    if (sf_writef_double(file_, interleaved_.data(), count) != count)
        throw RenderError("writing \"" + path_ + "\" failed: " + sf_strerror(file_));
}

void AudioFileWriter::commit()
{
    const int closed = sf_close(file_);
    file_ = nullptr;
    if (closed != 0)
    {
        discard();
        throw RenderError("writing \"" + path_ + "\" failed: " + sf_error_number(closed));
    }
    if (streamFd_ >= 0)
    {
        copyToStandardOutput();
        return;
    }
    if (std::rename(partPath_.c_str(), path_.c_str()) != 0)
    {
        const std::string reason = std::strerror(errno);
        discard();
        throw RenderError("cannot write \"" + path_ + "\": " + reason);
    }
    partPath_.clear();
}

void AudioFileWriter::discard() noexcept
{
    if (file_ != nullptr)
    {
        sf_close(file_);
        file_ = nullptr;
    }
    if (!partPath_.empty())
    {
        std::remove(partPath_.c_str());
        partPath_.clear();
    }
    if (streamFd_ >= 0)
    {
        close(streamFd_);
        streamFd_ = -1;
    }
}

void AudioFileWriter::copyToStandardOutput()
{
    std::vector<char> buffer(1 << 16);
    lseek(streamFd_, 0, SEEK_SET);
    for (;;)
    {
        const ssize_t got = ::read(streamFd_, buffer.data(), buffer.size());
        if (got == 0) break;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        for (ssize_t done = 0; done < got;)
        {
            const ssize_t put =
                ::write(STDOUT_FILENO, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0)
            {
                const std::string reason = std::strerror(errno);
                discard();
                throw RenderError("writing to standard output failed: " + reason);
            }
            done += put;
        }
    }
    discard();
}
