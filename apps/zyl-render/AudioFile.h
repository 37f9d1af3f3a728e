// Audio files through libsndfile: a reader that streams an input file and a
// writer that never leaves a partial file under the output's name.
#pragma once

#include "apps/zyl-render/Quantiser.h"
#include "apps/zyl-render/SignalSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;

// The file name that stands for standard input or standard output.
inline constexpr const char* kStandardStream = "-";

// Container and sample format chosen for an output file.
struct OutputFormat
{
    int sndfileFormat = 0;   // SF_FORMAT_* container | encoding
    std::string description; // "24-bit WAV"
    bool clips = true;       // integer encodings cannot hold peaks above full scale
    int ditheredBits = 0;    // 16 or 8: rounded by the writer itself, dithered on request
    bool dither = true;      // TPDF dither for the short words above
};

// Maps the extension of `path` ("-" is WAV) and the bit depth (8, 16, 24 or
// 32 = float) to a format; throws RenderError for an unknown extension or a
// depth the container cannot hold.
OutputFormat outputFormatFor(const std::string& path, int bits);

class AudioFileReader : public SignalSource
{
  public:
    // Reads `path`, or standard input for "-". Throws RenderError when the
    // file is missing, unreadable, not audio or decodes to nothing.
    explicit AudioFileReader(const std::string& path);
    ~AudioFileReader() override;
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    int channels() const override { return channelCount_; }
    double sampleRateHz() const override { return rateHz_; }
    std::int64_t frames() const override { return frameCount_; }
    std::int64_t read(double* const* channels, std::int64_t count) override;

    // "input ends early: 5.56 s of 12.00 s decoded" when the file holds less
    // than its header says (only what decodes is rendered); else empty.
    const std::string& shortfallNote() const { return shortfall_; }

  private:
    sf_private_tag* file_ = nullptr;
    std::string path_;
    int channelCount_ = 0;
    double rateHz_ = 0.0;
    std::int64_t frameCount_ = 0; // as decoded, whatever the header says
    std::int64_t delivered_ = 0;
    std::string shortfall_;
    std::vector<double> interleaved_;
};

// Writes to a hidden temporary file beside the target and renames it onto
// the target in commit(); destroyed without commit() it removes the
// temporary file, so an interrupted or failed render leaves nothing behind.
// Hidden files of earlier runs of the same target that were killed outright
// are removed first. "-" writes to standard output, all at once in commit().
class AudioFileWriter
{
  public:
    // Throws RenderError when the folder cannot be written.
    AudioFileWriter(const std::string& path, const OutputFormat& format, int channels,
                    double sampleRateHz);
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    void write(const double* const* channels, std::int64_t count);
    void commit();

    const std::string& temporaryPath() const { return partPath_; }

  private:
    void discard() noexcept;
    void copyToStandardOutput();

    sf_private_tag* file_ = nullptr;
    std::string path_;
    std::string partPath_;
    int streamFd_ = -1;                    // the unnamed file that "-" collects the render in
    std::unique_ptr<Quantiser> quantiser_; // 16 and 8 bits only
    std::vector<int> quantised_;
    int channelCount_ = 0;
    std::vector<double> interleaved_;
};
