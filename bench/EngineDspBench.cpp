// Cost of the engine's filter building blocks at 44.1 kHz, in nanoseconds
// per sample (the "per_sample" column). Reports only; nothing passes or fails.
#include "engine/BiquadFilter.h"
#include "engine/MultiFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

std::vector<double> noiseBlock()
{
    std::vector<double> block(kBlock);
    unsigned state = 2024u;
    for (double& x : block)
    {
        state = state * 1664525u + 1013904223u;
        x = static_cast<double>(state) / 2147483648.0 - 1.0;
    }
    return block;
}

void reportPerSample(benchmark::State& state)
{
    // Inverted rate: CPU seconds per sample, printed with an SI prefix (ns).
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A directivity-style filter: redesigned every 16 samples from a moving
// angle, so it is almost always gliding.
void GlidingBiquad(benchmark::State& state)
{
    BiquadFilter filter(kRate, FilterType::Peak, 2200, 1.4, 7);
    filter.setEnabled(true);
    filter.setSnap(false);
    const std::vector<double> input = noiseBlock();
    double angle = 0.0;
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int i = 0; i < kBlock; ++i)
        {
            if ((i & 15) == 0)
            {
                angle += 0.013;
                filter.setParameters(2200 + 800 * std::sin(angle), 1.4, 7 * std::cos(angle));
            }
            sum += filter.process(input[i]);
        }
        benchmark::DoNotOptimize(sum);
    }
    reportPerSample(state);
}
BENCHMARK(GlidingBiquad);

// The per-sample part alone: a biquad that glides once and then runs.
void SettledGlidingBiquad(benchmark::State& state)
{
    BiquadFilter filter(kRate, FilterType::Peak, 2200, 1.4, 7);
    filter.setEnabled(true);
    const std::vector<double> input = noiseBlock();
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int i = 0; i < kBlock; ++i)
            sum += filter.process(input[i]);
        benchmark::DoNotOptimize(sum);
    }
    reportPerSample(state);
}
BENCHMARK(SettledGlidingBiquad);

template <bool Saturating> void FourStageCascade(benchmark::State& state)
{
    BiquadFilter f[4] = {
        BiquadFilter(kRate, FilterType::Peak, 350, 4, 6),
        BiquadFilter(kRate, FilterType::Peak, 900, 6, -4),
        BiquadFilter(kRate, FilterType::Peak, 1800, 3, 5),
        BiquadFilter(kRate, FilterType::LowPass2, 7000, 0.8, 0),
    };
    for (BiquadFilter& filter : f)
    {
        filter.setEnabled(true);
        filter.setSaturation(Saturating ? 1.0 : 0.0);
    }
    MultiFilter cascade;
    cascade.load(f[0], f[1], f[2], f[3]);
    const std::vector<double> input = noiseBlock();
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int i = 0; i < kBlock; ++i)
            sum += Saturating ? cascade.process(input[i]) : cascade.processLinear(input[i]);
        benchmark::DoNotOptimize(sum);
    }
    reportPerSample(state);
}
BENCHMARK(FourStageCascade<false>)->Name("FourStageCascade/linear");
BENCHMARK(FourStageCascade<true>)->Name("FourStageCascade/saturating");
} // namespace

BENCHMARK_MAIN();
