// The Windows plug-ins must sound like the Linux one: the same input and
// settings through the built library give the output the Linux build wrote
// into tests/golden/, within what float rounding and the systems' maths
// libraries allow. The file is written only by a Linux build:
//   ZYL_WRITE_LINUX_REFERENCE=1 build/tests/test_host --gtest_filter='LinuxReference.*'
#include "LoadedPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

constexpr float kRateHz = 44100.0f;
constexpr int kBlock = 512;
constexpr int kFrames = 8192;
constexpr int kLeverChangeFrame = 4096;
constexpr VstInt32 kLever = 2;

const std::string kReferencePath =
    std::string(ZYL_SOURCE_DIR) + "/tests/golden/host-output-44100-stereo.f32";

// Organ-like tones on the left, fixed-seed noise on the right: both rotors
// and both channels of the microphones get work.
std::vector<float> input(int channel)
{
    std::vector<float> x(kFrames);
    unsigned seed = 12345;
    for (int i = 0; i < kFrames; ++i)
    {
        const double t = i / static_cast<double>(kRateHz);
        seed = seed * 1664525u + 1013904223u;
        x[i] = channel == 0
                   ? static_cast<float>(0.3 * std::sin(2.0 * M_PI * 220.0 * t) +
                                        0.1 * std::sin(2.0 * M_PI * 1375.0 * t))
                   : static_cast<float>(0.4 * (static_cast<double>(seed >> 8) / (1u << 24) - 0.5));
    }
    return x;
}

// Interleaved left, right: the factory start-up state at 44.1 kHz, 512-frame
// blocks, the lever moved to fast half-way.
std::vector<float> render(PluginHost& host)
{
    host.setRecording(false);
    host.setSampleRate(kRateHz);
    host.setBlockSize(kBlock);
    host.setSpeakerArrangement(2, 2);
    host.resume();
    const std::vector<float> in[2] = {input(0), input(1)};
    std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    for (int at = 0; at < kFrames; at += kBlock)
    {
        if (at == kLeverChangeFrame) host.setParameter(kLever, 1.0f);
        float* i[2] = {const_cast<float*>(in[0].data() + at),
                       const_cast<float*>(in[1].data() + at)};
        float* o[2] = {out[0].data() + at, out[1].data() + at};
        host.processReplacing(i, o, kBlock);
    }
    std::vector<float> interleaved(2 * kFrames);
    for (int i = 0; i < kFrames; ++i)
    {
        interleaved[2 * i] = out[0][i];
        interleaved[2 * i + 1] = out[1][i];
    }
    return interleaved;
}

// Little-endian 32-bit floats, as both systems store them.
std::vector<float> readReference()
{
    std::ifstream file(kReferencePath, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    std::vector<float> samples(bytes.size() / sizeof(float));
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// The start-up state must be the factory one whatever other tests stored:
// on Linux the store is pointed at a folder that does not exist (the
// Windows tests' registry key is their own prefix's, cleaned by the tests
// that write it).
class ScopedConfigHome
{
  public:
    ScopedConfigHome()
    {
#if !defined(_WIN32)
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) previous_ = old, hadPrevious_ = true;
        ::setenv("XDG_CONFIG_HOME", "/nonexistent/zyl-reference-config", 1);
#endif
    }
    ~ScopedConfigHome()
    {
#if !defined(_WIN32)
        if (hadPrevious_)
            ::setenv("XDG_CONFIG_HOME", previous_.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
#endif
    }

  private:
    std::string previous_;
    bool hadPrevious_ = false;
};

} // namespace

TEST(LinuxReference, OutputIsReproduced)
{
    const ScopedConfigHome configHome;
    PluginHost host;
    ASSERT_TRUE(host.load(ZYL_PLUGIN_PATH)) << host.error();
    const std::vector<float> out = render(host);
    for (const float sample : out)
        ASSERT_TRUE(std::isfinite(sample));

    const char* write = std::getenv("ZYL_WRITE_LINUX_REFERENCE");
#if !defined(_WIN32)
    if (write != nullptr && std::string(write) == "1")
    {
        std::ofstream file(kReferencePath, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.data()),
                   static_cast<std::streamsize>(out.size() * sizeof(float)));
        ASSERT_TRUE(file.good()) << kReferencePath;
        return;
    }
#else
    (void)write;
#endif
    const std::vector<float> reference = readReference();
    ASSERT_EQ(reference.size(), out.size()) << kReferencePath;
    float peak = 0.0f;
    for (const float sample : reference)
        peak = std::max(peak, std::fabs(sample));
    ASSERT_GT(peak, 0.01f); // the reference holds real output

    // Rounding to float costs half a step at the peak; the two maths
    // libraries may differ by an ulp in sin, exp and pow, which the filters
    // carry on at about that size. 16 float steps at the peak covers both.
    const float tolerance = 16.0f * peak * 0x1p-24f;
    float worst = 0.0f;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float difference = std::fabs(out[i] - reference[i]);
        if (difference > worst)
        {
            worst = difference;
            worstAt = i;
        }
    }
    char figures[64];
    std::snprintf(figures, sizeof figures, "%.3g of %.3g", worst, tolerance);
    RecordProperty("worst_difference", figures);
    EXPECT_LE(worst, tolerance) << "frame " << worstAt / 2 << ", channel " << worstAt % 2;
}
