#include "apps/zyl-render/DemoSignal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace
{

constexpr double kTwoPi = 6.283185307179586;

// Drawbars as multiples of the sub-octave (16') pitch: 16', 5 1/3', 8', 4',
// 2 2/3', 2', 1 3/5', 1 1/3', 1'. Referring everything to the 16' pitch makes
// every drawbar an integer harmonic, so one table period holds the whole mix.
constexpr std::array<int, 9> kDrawbarHarmonic = {1, 3, 2, 4, 6, 8, 10, 12, 16};
// A classic full-bodied registration, 88 8604 000.
constexpr std::array<int, 9> kRegistration = {8, 8, 8, 6, 0, 4, 0, 0, 0};
constexpr int kTablePoints = 4096;

// Each drawbar step is 3 dB; position 0 is silent.
double drawbarGain(int position)
{
    return position == 0 ? 0.0 : std::pow(10.0, -3.0 * (8 - position) / 20.0);
}

constexpr int kVoices = 5;
struct Chord
{
    std::array<int, kVoices> notes; // MIDI note numbers
};
// F, B-flat over F, C over E, F: bass plus a four-note voicing.
constexpr std::array<Chord, 4> kChords = {{
    {{41, 57, 60, 65, 69}},
    {{41, 58, 62, 65, 70}},
    {{40, 55, 60, 64, 67}},
    {{41, 57, 60, 65, 72}},
}};
constexpr double kChordSec = 5.0;
constexpr double kGateSec = 4.9;     // key held; the rest of the 5 s is the release
constexpr double kAttackSec = 0.005; // tonewheel organs start almost at once
constexpr double kReleaseSec = 0.03;
constexpr double kClickSec = 0.0015; // key-contact click decay
constexpr double kClickLevel = 0.06;
constexpr double kVoiceGain = 0.1; // five voices of peak 1 stay below -6 dBFS

double noteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Fixed-seed noise for the key click, a function of the frame only so that
// any block split gives the same samples.
double clickNoise(std::int64_t frame)
{
    std::uint32_t x = static_cast<std::uint32_t>(frame) * 2654435761u + 12345u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return static_cast<double>(x) / 2147483648.0 - 1.0;
}

} // namespace

DemoSignal::DemoSignal(double sampleRateHz)
    : rateHz_(sampleRateHz), frameCount_(std::llround(kDurationSec * sampleRateHz)),
      wave_(kTablePoints + 1)
{
    double peak = 0.0;
    for (int i = 0; i <= kTablePoints; ++i)
    {
        const double phase = static_cast<double>(i) / kTablePoints;
        double sum = 0.0;
        for (std::size_t d = 0; d < kDrawbarHarmonic.size(); ++d)
            sum += drawbarGain(kRegistration[d]) * std::sin(kTwoPi * kDrawbarHarmonic[d] * phase);
        wave_[static_cast<std::size_t>(i)] = sum;
        peak = std::max(peak, std::abs(sum));
    }
    for (double& w : wave_)
        w /= peak;
}

std::vector<DemoSignal::LeverMove> DemoSignal::leverMoves()
{
    return {{6.0, 1.0f}, {13.0, 0.0f}};
}

double DemoSignal::sampleAt(std::int64_t frame) const
{
    const double t = static_cast<double>(frame) / rateHz_;
    const auto chordIndex =
        std::min<std::size_t>(static_cast<std::size_t>(t / kChordSec), kChords.size() - 1);
    const double local = t - static_cast<double>(chordIndex) * kChordSec;

    double envelope = 0.0;
    if (local < kGateSec)
        envelope = std::min(1.0, local / kAttackSec);
    else if (local < kGateSec + kReleaseSec)
        envelope = 1.0 - (local - kGateSec) / kReleaseSec;
    if (envelope <= 0.0) return 0.0;

    double sum = 0.0;
    for (int note : kChords[chordIndex].notes)
    {
        // Free-running wheels: the phase depends on absolute time only.
        const double cycles = static_cast<double>(frame) * (noteHz(note) * 0.5 / rateHz_);
        const double pos = (cycles - std::floor(cycles)) * kTablePoints;
        const auto i = static_cast<std::size_t>(pos);
        const double frac = pos - static_cast<double>(i);
        sum += wave_[i] + (wave_[i + 1] - wave_[i]) * frac;
    }
    const double click = kClickLevel * std::exp(-local / kClickSec) * clickNoise(frame);
    return kVoiceGain * envelope * sum + click;
}

std::int64_t DemoSignal::read(double* const* channels, std::int64_t count)
{
    count = std::min(count, frameCount_ - position_);
    for (std::int64_t i = 0; i < count; ++i)
        channels[0][i] = sampleAt(position_ + i);
    position_ += count;
    return count;
}
