// Side-by-side speed of rotary-speaker effects: ours (both CPU modes) and
// the rotary effects Debian ships as LV2 plug-ins (setBfree's whirl, simple
// and extended, and Calf's rotary speaker). Every effect gets the same
// stereo chord at the same rate in 512-frame blocks; only the CPU time of
// the process calls is counted, median of several runs. It prints a table
// (with each effect's output level, to show that sound came out), then ours
// divided by each peer for both CPU modes at every rate, and asserts
// nothing.
//
//   RotaryPeersBench [--seconds N] [--runs N] [--baseline FILE]
//
// (default 100 s of audio, 3 runs). The runs take turns (every effect's
// first run, then every effect's second, ...), so a machine that speeds up
// or slows down during the benchmark moves every median alike. --baseline
// adds another build of ours (for example the one scripts/compare-builds.sh
// made of an earlier revision) and prints this build divided by it.
#include "bench/peers/Lv2Effect.h"
#include "vst/host/PluginHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

constexpr int kBlockFrames = 512;
constexpr int kDefaultRuns = 3;
constexpr double kWarmUpSec = 1.0; // startup fades and first allocations, not counted
constexpr int kCpuModeIndex = 1;   // our CPUmode parameter: 0 LowCPU, 1 Brilliant

double threadCpuSec()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A stereo chord with slow level movement, so no effect can idle on silence;
// made once per rate so that every effect reads the very same samples.
struct Chord
{
    std::vector<float> left, right;
};

Chord makeChord(std::int64_t frames, double rateHz)
{
    Chord chord;
    chord.left.resize(static_cast<std::size_t>(frames));
    chord.right.resize(static_cast<std::size_t>(frames));
    for (std::int64_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / rateHz;
        double x = 0.0;
        for (double hz : {130.81, 196.0, 261.63, 329.63, 392.0})
            x += 0.12 * std::sin(2.0 * M_PI * hz * t);
        x *= 0.8 + 0.2 * std::sin(2.0 * M_PI * 0.3 * t);
        chord.left[static_cast<std::size_t>(i)] = static_cast<float>(x);
        chord.right[static_cast<std::size_t>(i)] = static_cast<float>(0.9 * x);
    }
    return chord;
}

// One effect ready to run: where its inputs are and what one block costs.
struct Runner
{
    std::vector<float*> inputs;
    const float* firstOutput = nullptr;
    std::function<void(int)> process;
    std::shared_ptr<void> keepAlive;
};

struct Contender
{
    std::string name;
    std::function<Runner(double rateHz)> make;
};

Runner makeOurs(const std::string& path, double rateHz, float cpuMode)
{
    auto host = std::make_shared<PluginHost>();
    if (!host->load(path)) throw std::runtime_error(host->error());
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
    r.firstOutput = out[0];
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
    r.firstOutput = effect->output(0);
    Lv2Effect* e = effect.get();
    r.process = [e](int frames) { e->run(frames); };
    r.keepAlive = effect;
    return r;
}

struct Measured
{
    double cpuSec = 0.0;
    double outputRms = 0.0; // of the first output: proof that sound came out
};

// CPU seconds the process calls of one run take for the chord (after a
// warm-up that is not counted).
Measured measure(const Contender& c, double rateHz, const Chord& chord, std::int64_t warmUpFrames)
{
    Runner r = c.make(rateHz);
    const auto total = static_cast<std::int64_t>(chord.left.size());
    Measured m;
    double squares = 0.0;
    for (std::int64_t at = 0; at < total; at += kBlockFrames)
    {
        const int frames = static_cast<int>(std::min<std::int64_t>(kBlockFrames, total - at));
        for (std::size_t i = 0; i < r.inputs.size(); ++i)
            std::copy_n((i % 2 == 0 ? chord.left : chord.right).begin() + at, frames, r.inputs[i]);
        const double before = threadCpuSec();
        r.process(frames);
        if (at < warmUpFrames) continue;
        m.cpuSec += threadCpuSec() - before;
        for (int i = 0; i < frames; ++i)
            squares += static_cast<double>(r.firstOutput[i]) * r.firstOutput[i];
    }
    m.outputRms = std::sqrt(squares / static_cast<double>(total - warmUpFrames));
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 100.0;
    int runCount = kDefaultRuns;
    std::string baseline;
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--runs") == 0) runCount = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--baseline") == 0) baseline = argv[i + 1];
    }

    // Ours first (the ratio tables divide these two), then the peers, then
    // the baseline build when there is one.
    constexpr std::size_t kOurs = 2;
    std::vector<Contender> contenders = {
        {"Zyl Torvel (LowCPU)", [](double r) { return makeOurs(ZYL_PLUGIN_PATH, r, 0.0f); }},
        {"Zyl Torvel (Brilliant)", [](double r) { return makeOurs(ZYL_PLUGIN_PATH, r, 1.0f); }},
        {"setBfree whirl (simple)",
         [](double r) { return makeLv2("http://gareus.org/oss/lv2/b_whirl#simple", r); }},
        {"setBfree whirl (extended)",
         [](double r) { return makeLv2("http://gareus.org/oss/lv2/b_whirl#extended", r); }},
        {"Calf Rotary Speaker",
         [](double r) { return makeLv2("http://calf.sourceforge.net/plugins/RotarySpeaker", r); }},
    };
    const std::size_t peersEnd = contenders.size();
    if (!baseline.empty())
    {
        contenders.push_back(
            {"baseline (LowCPU)", [baseline](double r) { return makeOurs(baseline, r, 0.0f); }});
        contenders.push_back(
            {"baseline (Brilliant)", [baseline](double r) { return makeOurs(baseline, r, 1.0f); }});
    }
    const std::vector<double> rates = {44100.0, 48000.0, 96000.0};
    // Median CPU seconds per rate and contender; missing when unavailable.
    std::map<double, std::map<std::size_t, double>> medians;

    std::printf("%.0f s of a stereo chord per run, %d-frame blocks, process-call CPU time, "
                "median of %d runs taken in turns\n\n",
                seconds, kBlockFrames, runCount);
    std::printf("%-27s %7s %9s %10s %10s %9s\n", "effect", "rate", "CPU s", "% of core", "x ours",
                "out dBFS");
    for (const double rateHz : rates)
    {
        const auto warmUp = static_cast<std::int64_t>(kWarmUpSec * rateHz);
        const Chord chord = makeChord(warmUp + static_cast<std::int64_t>(seconds * rateHz), rateHz);
        std::vector<std::vector<double>> runs(contenders.size());
        std::vector<double> outputRms(contenders.size(), 0.0);
        std::vector<std::string> failure(contenders.size());
        for (int k = 0; k < runCount; ++k)
        {
            for (std::size_t c = 0; c < contenders.size(); ++c)
            {
                if (!failure[c].empty()) continue;
                try
                {
                    const Measured m = measure(contenders[c], rateHz, chord, warmUp);
                    runs[c].push_back(m.cpuSec);
                    outputRms[c] = m.outputRms;
                }
                catch (const std::exception& e)
                {
                    failure[c] = e.what();
                }
            }
        }
        for (std::size_t c = 0; c < contenders.size(); ++c)
        {
            const char* name = contenders[c].name.c_str();
            if (!failure[c].empty())
            {
                std::printf("%-27s %7.0f   not available: %s\n", name, rateHz, failure[c].c_str());
                continue;
            }
            std::sort(runs[c].begin(), runs[c].end());
            const double median = runs[c][runs[c].size() / 2];
            medians[rateHz][c] = median;
            // Ours in LowCPU mode, the default, is the reference.
            const double oursSec = medians[rateHz].count(0) != 0 ? medians[rateHz][0] : 0.0;
            std::printf("%-27s %7.0f %9.3f %9.2f%% ", name, rateHz, median,
                        100.0 * median / seconds);
            if (oursSec > 0.0)
                std::printf("%10.2f", median / oursSec);
            else
                std::printf("%10s", "-");
            std::printf(" %9.1f\n", 20.0 * std::log10(std::max(outputRms[c], 1e-12)));
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    auto ratio = [&](double rateHz, std::size_t a, std::size_t b)
    {
        auto& row = medians[rateHz];
        if (row.count(a) == 0 || row.count(b) == 0 || row[b] <= 0.0) return -1.0;
        return row[a] / row[b];
    };
    auto cell = [](double r)
    {
        if (r < 0.0)
            std::printf(" %27s", "-");
        else
            std::printf(" %27.2f", r);
    };
    // Ours divided by each peer (and by the baseline build): below 1, ours
    // costs less.
    std::printf("ours / other (CPU time; below 1: ours costs less)\n%-7s %-10s", "rate", "mode");
    for (std::size_t p = kOurs; p < peersEnd; ++p)
        std::printf(" %27s", contenders[p].name.c_str());
    if (!baseline.empty()) std::printf(" %27s", "baseline build");
    std::printf("\n");
    const char* modes[kOurs] = {"LowCPU", "Brilliant"};
    for (const double rateHz : rates)
    {
        for (std::size_t o = 0; o < kOurs; ++o)
        {
            std::printf("%-7.0f %-10s", rateHz, modes[o]);
            for (std::size_t p = kOurs; p < peersEnd; ++p)
                cell(ratio(rateHz, o, p));
            if (!baseline.empty()) cell(ratio(rateHz, o, peersEnd + o));
            std::printf("\n");
        }
    }
    // How ours scales with the rate: 96 kHz against 48 kHz, each mode.
    for (std::size_t o = 0; o < kOurs; ++o)
    {
        const double at48 = medians[48000.0].count(o) != 0 ? medians[48000.0][o] : 0.0;
        const double at96 = medians[96000.0].count(o) != 0 ? medians[96000.0][o] : 0.0;
        if (at48 > 0.0 && at96 > 0.0)
            std::printf("%s: 96 kHz costs %.2f x its 48 kHz\n", modes[o], at96 / at48);
    }
    return 0;
}
