// The complete effect as a host runs it: loaded with dlopen through the
// binary interface, fed a stereo test signal in 512-frame blocks, at four
// host rates in both CPU modes. Prints the realtime factor (seconds of audio
// per second of CPU time of the processing thread) and the share of one core;
// also the time to create an instance and the heap one instance holds.
// Reports only; nothing passes or fails.
//
//     EffectBench [seconds of audio per row, default 60]
#include "vst/host/PluginHost.h"

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace
{

constexpr int kBlock = 512;
constexpr VstInt32 kCpuModeIndex = 1;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// One second of a stereo test signal: two organ-like chords a fifth apart
// and a little fixed-seed noise, so every path of the engine is busy.
struct TestSignal
{
    explicit TestSignal(int rateHz) : left(rateHz), right(rateHz)
    {
        unsigned seed = 12345u;
        for (int i = 0; i < rateHz; ++i)
        {
            const double t = static_cast<double>(i) / rateHz;
            seed = seed * 1664525u + 1013904223u;
            const double n = 0.02 * (static_cast<double>(seed >> 8) / (1u << 24) - 0.5);
            double l = 0.0, r = 0.0;
            for (int h = 1; h <= 4; ++h)
            {
                l += 0.15 / h * std::sin(2.0 * M_PI * 220.0 * h * t);
                r += 0.15 / h * std::sin(2.0 * M_PI * 330.0 * h * t);
            }
            left[i] = static_cast<float>(l + n);
            right[i] = static_cast<float>(r + n);
        }
    }
    std::vector<float> left, right;
};

std::unique_ptr<PluginHost> startEffect(float rateHz, int cpuMode)
{
    auto host = std::make_unique<PluginHost>();
    if (!host->load(ZYL_PLUGIN_PATH))
    {
        std::fprintf(stderr, "cannot load %s: %s\n", ZYL_PLUGIN_PATH, host->error().c_str());
        return nullptr;
    }
    host->setRecording(false);
    host->setSampleRate(rateHz);
    host->setBlockSize(kBlock);
    host->setParameter(kCpuModeIndex, static_cast<float>(cpuMode));
    host->resume();
    return host;
}

// Processes `frames` frames of the looped signal; answers the CPU seconds.
double run(PluginHost& host, const TestSignal& signal, long frames)
{
    const long period = static_cast<long>(signal.left.size());
    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    long position = 0;
    double cpu = 0.0;
    for (long done = 0; done < frames; done += kBlock)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            inL[i] = signal.left[static_cast<std::size_t>(position)];
            inR[i] = signal.right[static_cast<std::size_t>(position)];
            position = position + 1 == period ? 0 : position + 1;
        }
        const double start = threadCpuSeconds();
        host.processReplacing(in, out, kBlock);
        cpu += threadCpuSeconds() - start;
    }
    return cpu;
}

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // arena chunks in use + mmapped chunks
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    if (!(seconds > 0.0))
    {
        std::fprintf(stderr, "usage: %s [seconds of audio per row]\n", argv[0]);
        return 2;
    }

    // Instance creation and size, with the library already loaded (a host
    // creates instances of a library it keeps open).
    auto first = startEffect(44100.0f, 0);
    if (!first) return 1;
    constexpr int kInstances = 10;
    double createSec = 0.0;
    std::size_t heapBytes = 0;
    for (int k = 0; k < kInstances; ++k)
    {
        const std::size_t before = heapInUse();
        const auto start = std::chrono::steady_clock::now();
        PluginHost host;
        if (!host.load(ZYL_PLUGIN_PATH)) return 1;
        createSec +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        heapBytes = heapInUse() - before;
    }
    std::printf("instance creation: %.2f ms (mean of %d)\n", 1000.0 * createSec / kInstances,
                kInstances);
    std::printf("heap per instance: %zu bytes (%.1f KiB)\n", heapBytes, heapBytes / 1024.0);
    first.reset();

    std::printf("%-10s %8s %10s %12s %10s\n", "mode", "rate Hz", "audio s", "realtime x",
                "% of core");
    const char* modeNames[] = {"LowCPU", "Brilliant"};
    for (int mode = 0; mode < 2; ++mode)
    {
        for (const int rate : {44100, 48000, 96000, 192000})
        {
            auto host = startEffect(static_cast<float>(rate), mode);
            if (!host) return 1;
            const TestSignal signal(rate);
            run(*host, signal, rate); // start-up fade cycle, caches warm
            const long frames = static_cast<long>(seconds * rate);
            const double cpu = run(*host, signal, frames);
            const double audio = static_cast<double>(frames) / rate;
            std::printf("%-10s %8d %10.1f %12.1f %10.2f\n", modeNames[mode], rate, audio,
                        audio / cpu, 100.0 * cpu / audio);
            std::fflush(stdout);
        }
    }
    return 0;
}
