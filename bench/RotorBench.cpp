// Cost of one full horn and one full drum at 44.1 kHz, spinning fast with
// factory-like settings, fed fixed-seed noise in blocks of 512. Prints the
// processor time per rotor sample as "cpu_ns_per_sample" (thread CPU time, so
// a busy machine inflates it less than wall time); it reports, it does not
// judge. The two engine figures are per host frame.
//
// "--render=FILE" instead writes a fixed set of renders (both rotor models
// in several positions, speeding up, and the whole engine in both CPU modes)
// as raw doubles; "--compare=FILE" renders again and prints how far the
// result lies from that file. An optimisation of the per-sample code keeps
// its output: render with the old build, compare with the new one.
#include "engine/DrumRotor.h"
#include "engine/HornRotor.h"
#include "engine/RotaryEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kRateHz = 44100.0;
constexpr int kBlock = 512;

std::vector<double> noiseBlock()
{
    std::vector<double> out(kBlock);
    std::uint32_t s = 12345u;
    for (double& x : out)
    {
        s = s * 1664525u + 1013904223u;
        x = static_cast<double>(s) / 2147483648.0 - 1.0;
    }
    return out;
}

double threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Runs process over one block per iteration and reports the thread CPU time
// per sample.
template <typename Process> void runBlocks(benchmark::State& state, Process&& process)
{
    const std::vector<double> in = noiseBlock();
    double cpuNs = 0.0;
    double samples = 0.0;
    for (auto _ : state)
    {
        const double start = threadCpuNs();
        double sum = 0.0;
        for (double x : in)
            sum += process(x);
        benchmark::DoNotOptimize(sum);
        cpuNs += threadCpuNs() - start;
        samples += kBlock;
    }
    state.counters["cpu_ns_per_sample"] = cpuNs / samples;
}

void BM_FullHorn(benchmark::State& state)
{
    HornRotor horn(RotorModel::Full);
    horn.setFastSpeed(6.771);
    horn.setLever(0.0);
    horn.setFlip(1.0);
    horn.setRotorRate(kRateHz, 1);
    horn.setAmRadius(0.2);
    horn.setFmRadius(0.15);
    horn.setMicAngle(-0.31);
    horn.setMicDistance(1.0);
    horn.setAttenuation(0.995);
    horn.setAttenuationDistance(2.068);
    horn.setReflectionCoeff(0.825);
    horn.setReflectionLpf(0.697);
    horn.setStaticFilterCutoff(650.339);
    horn.rayGains() = {0.4977, 0.5, 0.5, 0.5, 0.5, 0.5, 0.559, 0.697, 0.353};
    horn.updateGeometry();
    horn.rebuildFilters();
    runBlocks(state, [&](double x) { return horn.process(x); });
}

void BM_FullDrum(benchmark::State& state)
{
    DrumRotor drum(RotorModel::Full);
    drum.setFastSpeed(6.528);
    drum.setLever(0.0);
    drum.setFlip(1.0);
    drum.setRotorRate(kRateHz, 1);
    drum.setAmRadius(0.202);
    drum.setFmRadius(0.2);
    drum.setMicDistance(0.35);
    drum.setAttenuation(0.984);
    drum.setAttenuationDistance(1.962);
    drum.setReflectionCoeff(0.826);
    drum.setReflectionLpf(0.26);
    drum.setStaticFilterCutoff(20000.0);
    drum.setSplitterFrequency(100.0);
    drum.setFilterSaturation(0.016);
    drum.rayGains() = {0.5, 0.5, 0.5, 0.5, 0.0, 0.531};
    drum.updateGeometry();
    drum.rebuildFilters();
    runBlocks(state, [&](double x) { return drum.process(x) + drum.lowOutput(); });
}
// An engine brought up as the effect does it, idle, motor noise on.
std::unique_ptr<RotaryEngine> makeEngine(double rateHz, int cpuMode)
{
    auto e = std::make_unique<RotaryEngine>();
    e->setHostRate(rateHz);
    e->setCpuMode(cpuMode == 0 ? CpuMode::LowCpu : CpuMode::Brilliant);
    e->setLever(0.0);
    e->initialise();
    e->suspend();
    e->resume();
    e->suspend();
    e->resume();
    const std::vector<double> zero(kBlock, 0.0);
    std::vector<double> sink(kBlock);
    for (int i = 0; i < 1000 && (e->fadeState() != FadeState::Idle || e->pendingUpdates() != 0);
         ++i)
    {
        e->beginBlock();
        for (int n = 0; n < kBlock; ++n)
            e->processFrame(0.0, 0.0);
        e->endBlock();
    }
    return e;
}

// The engine's frame entry (one call per frame) or its span entry (one call
// per block, the plug-in's path).
enum class Entry
{
    Frame,
    Span,
};

void engineBench(benchmark::State& state, int cpuMode, Entry entry = Entry::Frame)
{
    auto e = makeEngine(kRateHz, cpuMode);
    const std::vector<double> in = noiseBlock();
    std::vector<double> inverted(in.size());
    std::transform(in.begin(), in.end(), inverted.begin(), [](double x) { return -x; });
    std::vector<EngineFrame> out(in.size());
    double cpuNs = 0.0;
    double frames = 0.0;
    for (auto _ : state)
    {
        const double start = threadCpuNs();
        double sum = 0.0;
        e->beginBlock();
        if (entry == Entry::Span)
        {
            e->processBlock(in, inverted, out);
            for (const EngineFrame& y : out)
                sum += y.left + y.right;
        }
        else
        {
            for (double x : in)
            {
                const EngineFrame y = e->processFrame(x, -x);
                sum += y.left + y.right;
            }
        }
        e->endBlock();
        benchmark::DoNotOptimize(sum);
        cpuNs += threadCpuNs() - start;
        frames += kBlock;
    }
    state.counters["cpu_ns_per_sample"] = cpuNs / frames;
    state.counters["realtime_x"] = frames / kRateHz / (cpuNs * 1e-9);
}

void BM_EngineLowCpu(benchmark::State& state)
{
    engineBench(state, 0);
}

void BM_EngineBrilliant(benchmark::State& state)
{
    engineBench(state, 1);
}

void BM_EngineLowCpuSpan(benchmark::State& state)
{
    engineBench(state, 0, Entry::Span);
}

void BM_EngineBrilliantSpan(benchmark::State& state)
{
    engineBench(state, 1, Entry::Span);
}

// ---- Renders for the before/after comparison ----

struct Render
{
    std::string name;
    std::vector<double> samples;
};

// Noise with a tone, so both the filters and the delay reads are exercised.
double renderInput(int n, std::uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    const double noise = static_cast<double>(seed) / 2147483648.0 - 1.0;
    return 0.3 * noise + 0.5 * std::sin(0.0317 * n);
}

// Slow for the first quarter, then the lever goes to fast: the motor speeds
// up through the rest.
template <typename Rotor, typename Out>
std::vector<double> spin(Rotor& rotor, double rateHz, double seconds, Out&& out)
{
    const int n = static_cast<int>(rateHz * seconds);
    std::vector<double> y(static_cast<std::size_t>(n));
    std::uint32_t seed = 777u;
    rotor.setLever(1.0);
    for (int i = 0; i < n; ++i)
    {
        if (i == n / 4) rotor.setLever(0.0);
        y[static_cast<std::size_t>(i)] = out(rotor, renderInput(i, seed));
    }
    return y;
}

Render renderHorn(RotorModel model, double micAngle, double flip, double rateHz, int factor)
{
    HornRotor horn(model);
    horn.setSlowSpeed(0.8);
    horn.setFastSpeed(6.771);
    horn.setAccelTime(0.6);
    horn.setFlip(flip);
    horn.setRotorRate(rateHz, factor);
    horn.setAmRadius(0.2);
    horn.setFmRadius(0.15);
    horn.setMicAngle(micAngle);
    horn.setMicDistance(1.0);
    horn.setAttenuation(0.995);
    horn.setAttenuationDistance(2.068);
    horn.setReflectionCoeff(0.825);
    horn.setReflectionLpf(0.697);
    horn.setStaticFilterCutoff(650.339);
    horn.setOpenBackMode(1);
    horn.setAmplitudeFloor(0.05);
    horn.rayGains() = {0.4977, 0.5, 0.5, 0.5, 0.5, 0.5, 0.559, 0.697, 0.353};
    horn.updateGeometry();
    horn.rebuildFilters();
    MotorNoise* noise = horn.noisePlayer();
    char name[96];
    std::snprintf(name, sizeof name, "horn %s angle %.2f flip %+.0f rate %.0f",
                  model == RotorModel::Full ? "full" : "simple", micAngle, flip, rateHz);
    return {name, spin(horn, rateHz, 1.5,
                       [noise](HornRotor& h, double x)
                       { return h.process(x) + (noise ? noise->process() : 0.0); })};
}

Render renderDrum(RotorModel model, double micAngle, double flip, double rateHz, int factor)
{
    DrumRotor drum(model);
    drum.setSlowSpeed(0.7);
    drum.setFastSpeed(6.528);
    drum.setAccelTime(1.0);
    drum.setFlip(flip);
    drum.setRotorRate(rateHz, factor);
    drum.setAmRadius(0.202);
    drum.setFmRadius(0.2);
    drum.setMicAngle(micAngle);
    drum.setMicDistance(0.35);
    drum.setAttenuation(0.984);
    drum.setAttenuationDistance(1.962);
    drum.setReflectionCoeff(0.826);
    drum.setReflectionLpf(0.26);
    drum.setStaticFilterCutoff(20000.0);
    drum.setSplitterFrequency(100.0);
    drum.setFilterSaturation(0.016);
    drum.rayGains() = {0.5, 0.5, 0.5, 0.5, 0.3, 0.531};
    drum.updateGeometry();
    drum.rebuildFilters();
    MotorNoise* noise = drum.noisePlayer();
    char name[96];
    std::snprintf(name, sizeof name, "drum %s angle %.2f flip %+.0f rate %.0f",
                  model == RotorModel::Full ? "full" : "simple", micAngle, flip, rateHz);
    return {name, spin(drum, rateHz, 1.5,
                       [noise](DrumRotor& d, double x) {
                           return d.process(x) + d.lowOutput() + (noise ? noise->process() : 0.0);
                       })};
}

Render renderEngine(double rateHz, int cpuMode, double seconds)
{
    auto e = makeEngine(rateHz, cpuMode);
    e->setLever(1.0);
    const int n = static_cast<int>(rateHz * seconds);
    std::vector<double> y;
    y.reserve(static_cast<std::size_t>(2 * n));
    std::uint32_t seed = 99u;
    for (int start = 0; start < n; start += kBlock)
    {
        if (start >= n / 4) e->setLever(0.0);
        e->beginBlock();
        for (int i = start; i < std::min(n, start + kBlock); ++i)
        {
            const double x = renderInput(i, seed);
            const EngineFrame f = e->processFrame(x, 0.5 * x);
            y.push_back(f.left);
            y.push_back(f.right);
        }
        e->endBlock();
    }
    char name[96];
    std::snprintf(name, sizeof name, "engine %s rate %.0f", cpuMode == 0 ? "LowCPU" : "Brilliant",
                  rateHz);
    return {name, std::move(y)};
}

std::vector<Render> renderAll()
{
    std::vector<Render> r;
    // Microphone angles in all three wall regions, behind the rotor, flipped.
    for (double angle : {-0.31, 0.0, 0.12, 0.3})
        r.push_back(renderHorn(RotorModel::Full, angle, 1.0, kRateHz, 1));
    r.push_back(renderHorn(RotorModel::Full, 0.45, -1.0, kRateHz, 1));
    r.push_back(renderHorn(RotorModel::Full, -0.1, 1.0, 48000.0, 2));
    for (double angle : {-0.31, 0.12})
        r.push_back(renderHorn(RotorModel::Simple, angle, 1.0, kRateHz, 1));
    for (double angle : {0.0, -0.2, 0.3})
        r.push_back(renderDrum(RotorModel::Full, angle, 1.0, kRateHz, 1));
    r.push_back(renderDrum(RotorModel::Full, 0.1, -1.0, 48000.0, 2));
    r.push_back(renderDrum(RotorModel::Simple, 0.0, 1.0, kRateHz, 1));
    r.push_back(renderEngine(kRateHz, 0, 2.0));
    r.push_back(renderEngine(kRateHz, 1, 2.0));
    r.push_back(renderEngine(96000.0, 1, 1.0));
    return r;
}

int writeRenders(const char* path)
{
    std::ofstream f(path, std::ios::binary);
    for (const Render& r : renderAll())
        f.write(reinterpret_cast<const char*>(r.samples.data()),
                static_cast<std::streamsize>(r.samples.size() * sizeof(double)));
    return f ? 0 : 1;
}

// Per render: identical samples, largest difference, and that difference
// relative to the render's peak. Fails (status 1) beyond 1e-9 of the peak
// where that is also more than four float steps.
int compareRenders(const char* path)
{
    std::ifstream f(path, std::ios::binary);
    int status = 0;
    for (const Render& r : renderAll())
    {
        std::vector<double> old(r.samples.size());
        f.read(reinterpret_cast<char*>(old.data()),
               static_cast<std::streamsize>(old.size() * sizeof(double)));
        if (!f)
        {
            std::printf("%s: reference file too short\n", path);
            return 1;
        }
        std::size_t same = 0;
        double maxDiff = 0.0, peak = 0.0;
        for (std::size_t i = 0; i < old.size(); ++i)
        {
            same += std::memcmp(&old[i], &r.samples[i], sizeof(double)) == 0;
            maxDiff = std::max(maxDiff, std::fabs(old[i] - r.samples[i]));
            peak = std::max(peak, std::fabs(old[i]));
        }
        // The engine resamples through 32-bit floats when it decimates: a
        // last-bit change upstream may flip the rounding of a float there,
        // so its renders are also measured in float steps (2^-24) of the peak.
        const double floatSteps = peak > 0 ? maxDiff / (peak * 0x1p-24) : 0.0;
        if (!(maxDiff <= 1e-9 * peak) && !(floatSteps <= 4.0)) status = 1;
        std::printf("%-44s %zu/%zu identical, max diff %.3g (%.3g of peak %.3g, %.2g float "
                    "steps)\n",
                    r.name.c_str(), same, old.size(), maxDiff, peak > 0 ? maxDiff / peak : 0.0,
                    peak, floatSteps);
    }
    return status;
}
} // namespace

BENCHMARK(BM_FullHorn);
BENCHMARK(BM_FullDrum);
BENCHMARK(BM_EngineLowCpu);
BENCHMARK(BM_EngineBrilliant);
BENCHMARK(BM_EngineLowCpuSpan);
BENCHMARK(BM_EngineBrilliantSpan);

// "--profile=horn|drum|low|brilliant": a fixed count of samples through one
// subject and nothing else, for instruction counters (callgrind).
int profile(const char* subject)
{
    const std::vector<double> in = noiseBlock();
    constexpr int kBlocks = 100;
    double sum = 0.0;
    if (std::strcmp(subject, "horn") == 0 || std::strcmp(subject, "drum") == 0)
    {
        const bool horn = subject[0] == 'h';
        Render r = horn ? renderHorn(RotorModel::Full, -0.31, 1.0, kRateHz, 1)
                        : renderDrum(RotorModel::Full, 0.0, 1.0, kRateHz, 1);
        sum = r.samples.back();
    }
    else
    {
        auto e = makeEngine(kRateHz, std::strcmp(subject, "low") == 0 ? 0 : 1);
        for (int b = 0; b < kBlocks; ++b)
        {
            e->beginBlock();
            for (double x : in)
                sum += e->processFrame(x, -x).left;
            e->endBlock();
        }
    }
    std::printf("%g\n", sum);
    return 0;
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "--profile=", 10) == 0) return profile(argv[i] + 10);
        if (std::strncmp(argv[i], "--render=", 9) == 0) return writeRenders(argv[i] + 9);
        if (std::strncmp(argv[i], "--compare=", 10) == 0) return compareRenders(argv[i] + 10);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
