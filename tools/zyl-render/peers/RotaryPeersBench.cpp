// Side-by-side speed of rotary-speaker effects: ours (both CPU modes) and
// the rotary effects Debian ships as LV2 plug-ins (setBfree's whirl, simple
// and extended, and Calf's rotary speaker). Every effect gets the same
// stereo chord at the same rate in 512-frame blocks; only the CPU time of
// the process calls is counted, median of three runs. It prints a table and
// asserts nothing.
//
//   RotaryPeersBench [--seconds N]     (default 100 s of audio per run)
#include "tools/zyl-render/peers/Lv2Effect.h"
#include "vst/host/PluginHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

constexpr int kBlockFrames = 512;
constexpr int kRuns = 3;
constexpr double kWarmUpSec = 1.0; // startup fades and first allocations, not counted
constexpr int kCpuModeIndex = 1;   // our CPUmode parameter: 0 LowCPU, 1 Brilliant

double threadCpuSec()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A stereo chord with slow level movement, so no effect can idle on silence.
void fillChord(float* left, float* right, std::int64_t start, int frames, double rateHz)
{
    for (int i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(start + i) / rateHz;
        double x = 0.0;
        for (double hz : {130.81, 196.0, 261.63, 329.63, 392.0})
            x += 0.12 * std::sin(2.0 * M_PI * hz * t);
        x *= 0.8 + 0.2 * std::sin(2.0 * M_PI * 0.3 * t);
        left[i] = static_cast<float>(x);
        right[i] = static_cast<float>(0.9 * x);
    }
}

// One effect ready to run: where its inputs are and what one block costs.
struct Runner
{
    std::vector<float*> inputs;
    std::function<void(int)> process;
    std::shared_ptr<void> keepAlive;
};

struct Contender
{
    std::string name;
    std::function<Runner(double rateHz)> make;
};

Runner makeOurs(double rateHz, float cpuMode)
{
    auto host = std::make_shared<PluginHost>();
    if (!host->load(ZYL_PLUGIN_PATH)) throw std::runtime_error(host->error());
    const AEffect* effect = host->effect();
    auto buffers = std::make_shared<std::vector<std::vector<float>>>(
        static_cast<std::size_t>(effect->numInputs + effect->numOutputs),
        std::vector<float>(kBlockFrames, 0.0f));
    auto pointers = std::make_shared<std::vector<float*>>();
    for (auto& b : *buffers)
        pointers->push_back(b.data());
    host->setParameter(kCpuModeIndex, cpuMode);
    host->setHostSampleRate(static_cast<float>(rateHz));
    host->setHostBlockSize(kBlockFrames);
    host->setSampleRate(static_cast<float>(rateHz));
    host->setBlockSize(kBlockFrames);
    host->resume();
    Runner r;
    float** in = pointers->data();
    float** out = in + effect->numInputs;
    r.inputs.assign(in, in + effect->numInputs);
    PluginHost* h = host.get();
    r.process = [h, in, out](int frames)
    {
        h->processReplacing(in, out, frames);
        h->clearCalls(); // the host records every callback; keep that from piling up
    };
    r.keepAlive = std::make_shared<
        std::tuple<std::shared_ptr<PluginHost>, decltype(buffers), decltype(pointers)>>(
        host, buffers, pointers);
    return r;
}

Runner makeLv2(const std::string& uri, double rateHz)
{
    auto effect = std::make_shared<Lv2Effect>(uri, rateHz, kBlockFrames);
    Runner r;
    for (int c = 0; c < effect->numInputs(); ++c)
        r.inputs.push_back(effect->input(c));
    Lv2Effect* e = effect.get();
    r.process = [e](int frames) { e->run(frames); };
    r.keepAlive = effect;
    return r;
}

// CPU seconds the process calls of one run take for `seconds` of audio.
double measure(const Contender& c, double rateHz, double seconds)
{
    Runner r = c.make(rateHz);
    std::vector<float> left(kBlockFrames), right(kBlockFrames);
    const auto warmUp = static_cast<std::int64_t>(kWarmUpSec * rateHz);
    const auto total = warmUp + static_cast<std::int64_t>(seconds * rateHz);
    double cpuSec = 0.0;
    for (std::int64_t at = 0; at < total; at += kBlockFrames)
    {
        const int frames = static_cast<int>(std::min<std::int64_t>(kBlockFrames, total - at));
        fillChord(left.data(), right.data(), at, frames, rateHz);
        for (std::size_t i = 0; i < r.inputs.size(); ++i)
            std::copy_n(i % 2 == 0 ? left.data() : right.data(), frames, r.inputs[i]);
        const double before = threadCpuSec();
        r.process(frames);
        if (at >= warmUp) cpuSec += threadCpuSec() - before;
    }
    return cpuSec;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 100.0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);

    const std::vector<Contender> contenders = {
        {"Zyl Torvel (LowCPU)", [](double r) { return makeOurs(r, 0.0f); }},
        {"Zyl Torvel (Brilliant)", [](double r) { return makeOurs(r, 1.0f); }},
        {"setBfree whirl (simple)",
         [](double r) { return makeLv2("http://gareus.org/oss/lv2/b_whirl#simple", r); }},
        {"setBfree whirl (extended)",
         [](double r) { return makeLv2("http://gareus.org/oss/lv2/b_whirl#extended", r); }},
        {"Calf Rotary Speaker",
         [](double r) { return makeLv2("http://calf.sourceforge.net/plugins/RotarySpeaker", r); }},
    };

    std::printf("%.0f s of a stereo chord per run, %d-frame blocks, process-call CPU time, "
                "median of %d runs\n\n",
                seconds, kBlockFrames, kRuns);
    std::printf("%-27s %7s %9s %10s %10s\n", "effect", "rate", "CPU s", "% of core", "x ours");
    for (const double rateHz : {44100.0, 48000.0, 96000.0})
    {
        double oursSec = 0.0;
        for (const Contender& c : contenders)
        {
            std::vector<double> runs;
            try
            {
                for (int k = 0; k < kRuns; ++k)
                    runs.push_back(measure(c, rateHz, seconds));
            }
            catch (const std::exception& e)
            {
                std::printf("%-27s %7.0f   not available: %s\n", c.name.c_str(), rateHz, e.what());
                continue;
            }
            std::sort(runs.begin(), runs.end());
            const double median = runs[kRuns / 2];
            if (oursSec == 0.0)
                oursSec = median; // the first row, ours in LowCPU mode, is the reference
            std::printf("%-27s %7.0f %9.3f %9.2f%% %10.2f\n", c.name.c_str(), rateHz, median,
                        100.0 * median / seconds, median / oursSec);
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    return 0;
}
