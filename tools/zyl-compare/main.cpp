// The two halves of a build comparison:
//     zyl-compare --make-input FILE.wav [SECONDS]
//         writes the test signal: an organ-like chord with a little noise,
//         different on the two sides, 44.1 kHz stereo 32-bit float;
//     zyl-compare A B
//         prints how far B lies from A: the RMS of the difference relative
//         to the RMS of A in dB, and the worst sample difference.
// Exit status 0 on success, 1 when a file cannot be read or the two differ
// in length or channels, 2 on a usage error.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr int kRateHz = 44100;
constexpr int kChannels = 2;

struct Audio
{
    int channels = 0;
    std::vector<double> samples; // interleaved
};

bool read(const char* path, Audio& audio)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr)
    {
        std::fprintf(stderr, "zyl-compare: cannot read %s: %s\n", path, sf_strerror(nullptr));
        return false;
    }
    audio.channels = info.channels;
    std::vector<double> block(4096 * static_cast<std::size_t>(info.channels));
    sf_count_t frames;
    while ((frames = sf_readf_double(file, block.data(), 4096)) > 0)
        audio.samples.insert(audio.samples.end(), block.begin(),
                             block.begin() + frames * info.channels);
    sf_close(file);
    return true;
}

int makeInput(const char* path, double seconds)
{
    const auto frames = static_cast<std::size_t>(seconds * kRateHz);
    std::vector<float> out(frames * kChannels);
    // A C major chord of drawbar-like tones (four harmonics falling 1/k²)
    // and quiet white noise from a fixed-seed generator.
    const double notes[] = {261.63, 329.63, 392.0, 523.25};
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kRateHz;
        double chord = 0.0;
        for (double hz : notes)
            for (int k = 1; k <= 4; ++k)
                chord += std::sin(2.0 * std::numbers::pi * hz * k * t) / (k * k);
        for (int c = 0; c < kChannels; ++c)
        {
            seed = seed * 1664525u + 1013904223u;
            const double noise = static_cast<double>(seed >> 8) / (1u << 24) - 0.5;
            out[i * kChannels + c] = static_cast<float>(0.05 * chord + 0.02 * noise);
        }
    }
    SF_INFO info{};
    info.samplerate = kRateHz;
    info.channels = kChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (file == nullptr)
    {
        std::fprintf(stderr, "zyl-compare: cannot write %s: %s\n", path, sf_strerror(nullptr));
        return 1;
    }
    const bool ok = sf_writef_float(file, out.data(), static_cast<sf_count_t>(frames)) ==
                    static_cast<sf_count_t>(frames);
    sf_close(file);
    return ok ? 0 : 1;
}

int compare(const char* pathA, const char* pathB)
{
    Audio a, b;
    if (!read(pathA, a) || !read(pathB, b)) return 1;
    if (a.channels != b.channels || a.samples.size() != b.samples.size())
    {
        std::fprintf(stderr, "zyl-compare: %s and %s differ in length or channels\n", pathA, pathB);
        return 1;
    }
    double signal = 0.0, difference = 0.0, worst = 0.0;
    for (std::size_t i = 0; i < a.samples.size(); ++i)
    {
        const double d = b.samples[i] - a.samples[i];
        signal += a.samples[i] * a.samples[i];
        difference += d * d;
        worst = std::max(worst, std::fabs(d));
    }
    // Identical renders print "identical" rather than minus infinity.
    if (difference == 0.0)
        std::printf("identical 0\n");
    else
        std::printf("%.1f %.3g\n", 10.0 * std::log10(difference / std::max(signal, 1e-300)), worst);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--make-input" && (argc == 3 || argc == 4))
        return makeInput(argv[2], argc == 4 ? std::atof(argv[3]) : 10.0);
    if (argc == 3 && first.rfind("--", 0) != 0) return compare(argv[1], argv[2]);
    std::fprintf(stderr, "usage: zyl-compare --make-input FILE.wav [SECONDS]\n"
                         "       zyl-compare A B\n");
    return 2;
}
