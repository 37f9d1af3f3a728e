// Cost of one full horn and one full drum at 44.1 kHz, spinning fast with
// factory-like settings, fed fixed-seed noise in blocks of 512. Prints the
// processor time per rotor sample as "cpu_ns_per_sample" (thread CPU time, so
// a busy machine inflates it less than wall time); it reports, it does not
// judge.
#include "engine/DrumRotor.h"
#include "engine/HornRotor.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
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
} // namespace

BENCHMARK(BM_FullHorn);
BENCHMARK(BM_FullDrum);
BENCHMARK_MAIN();
