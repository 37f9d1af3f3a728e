// Synthesises the motor-noise sample tables and writes them as C++ data:
//     zyl_noisegen <output.cpp>
//
// No recording is used: every table is made here, deterministically (a
// fixed-seed generator and nothing taken from the platform), mono, 32-bit
// float, 44100 Hz, with the lengths and revolution counts the players expect
// (engine/MotorNoiseTables.h).
//
// Seamless loops. Every table but the click is read as a loop, so nothing may
// step at the wrap:
//   - noise is white noise coloured by filters run circularly: the filters
//     pass over the table three times and the last pass is kept, so the
//     filter state at the end joins the state at the start (the transient of
//     the first pass has died out long before);
//   - every tone completes a whole number of cycles over its table;
//   - every envelope is a function of the revolution phase, and every table
//     holds a whole number of revolutions.
// Looped tables are stored with their first 3 samples appended (the cubic
// reader looks up to 3 samples ahead); the click with one trailing zero.
//
// Material (quiet, as heard from a microphone near a cabinet):
//   hornRotation, 34 revolutions at fast speed: the air stirred by the horn.
//     A dark noise (low-pass 700 Hz) and a bright one (band-pass 2.6 kHz);
//     once per revolution, as the mouth sweeps past the microphone, the level
//     swells and the colour moves to the bright noise. Each revolution is a
//     little stronger or weaker than its neighbours (a smooth random curve
//     that wraps), as in moving air.
//   drumRotation, 88 revolutions: the same with the drum's darker colours
//     (low-pass 260 Hz, band-pass 900 Hz) and a broader swell.
//   hornLoopLeft/Right: the horn motor: a hum near 49.7 Hz with a few
//     harmonics, a faint gear whine near 236 Hz and a little band-passed
//     bearing noise that swells once over the loop (one slow revolution).
//     Left and right share the motor but not the phases or the noise.
//   drumLoop, 5 revolutions: the drum motor and belt: a hum near 50 Hz with
//     harmonics, a faint belt tone near 150 Hz, a low rumble and bearing
//     noise that swell once per revolution.
//   switchClick: a snap and a weaker rebound 17 ms later, each a short noise
//     burst ringing three damped resonances (plastic and metal), decaying to
//     silence over the last 8 ms.
// Levels: the material's balance is set by rotation tables 4 dB above the
// motor loops and a click peaking 24 dB above the rotation RMS; the whole set
// then sits kVoicing below that (rotation about -43 dBFS RMS, loops about
// -47 dBFS RMS, click peak about -19 dBFS), so that at the default mechanical
// level the noise is heard in quiet passages, not over the music (about
// -50 LUFS at Tremolo on silence).

#include "engine/MotorNoiseTables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr double kRateHz = kNoiseTableRateHz;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// -13 dB on every table: 10^(-13/20).
constexpr double kVoicing = 0.22387211385683396;
constexpr double kRotationRms = 0.03 * kVoicing;
constexpr double kMotorLoopRms = 0.02 * kVoicing;
constexpr double kClickPeak = 0.5 * kVoicing;

using Signal = std::vector<double>;

// splitmix64: tiny, fast and the same on every platform.
class Random
{
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [-1, 1), from the top 53 bits.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-52 - 1.0; }

  private:
    std::uint64_t state_;
};

Signal whiteNoise(std::size_t length, Random& random)
{
    Signal s(length);
    for (double& x : s)
        x = random.uniform();
    return s;
}

// Second-order section from the usual bilinear designs.
struct Section
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double step(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

enum class Response
{
    LowPass,
    HighPass,
    BandPass // 0 dB at the centre
};

Section section(Response response, double hz, double q)
{
    const double w = kTwoPi * hz / kRateHz;
    const double cs = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    Section s;
    switch (response)
    {
    case Response::LowPass:
        s.b0 = s.b2 = (1.0 - cs) / 2.0 / a0;
        s.b1 = (1.0 - cs) / a0;
        break;
    case Response::HighPass:
        s.b0 = s.b2 = (1.0 + cs) / 2.0 / a0;
        s.b1 = -(1.0 + cs) / a0;
        break;
    case Response::BandPass:
        s.b0 = alpha / a0;
        s.b1 = 0.0;
        s.b2 = -alpha / a0;
        break;
    }
    s.a1 = -2.0 * cs / a0;
    s.a2 = (1.0 - alpha) / a0;
    return s;
}

// Filters a loop as if it had been playing for ever (see the header comment).
Signal loopFiltered(const Signal& in, std::vector<Section> chain)
{
    constexpr int kPasses = 3;
    Signal out(in.size());
    for (int pass = 0; pass < kPasses; ++pass)
        for (std::size_t n = 0; n < in.size(); ++n)
        {
            double x = in[n];
            for (Section& s : chain)
                x = s.step(x);
            out[n] = x;
        }
    return out;
}

double rms(const Signal& s)
{
    double sum = 0.0;
    for (double x : s)
        sum += x * x;
    return std::sqrt(sum / static_cast<double>(s.size()));
}

void scaleTo(Signal& s, double factor)
{
    for (double& x : s)
        x *= factor;
}

void normaliseRms(Signal& s, double target)
{
    scaleTo(s, target / rms(s));
}

// Phase 0..1 of a whole number of cycles over the table at sample n; integer
// arithmetic keeps the period exact.
double cyclePhase(std::size_t n, std::size_t length, long cycles)
{
    return static_cast<double>((static_cast<std::uint64_t>(n) * cycles) % length) /
           static_cast<double>(length);
}

void addTone(Signal& s, long cycles, double amplitude, double phaseTurns)
{
    for (std::size_t n = 0; n < s.size(); ++n)
        s[n] += amplitude * std::sin(kTwoPi * (cyclePhase(n, s.size(), cycles) + phaseTurns));
}

// Whole number of cycles closest to a frequency over a table.
long cyclesNear(double hz, std::size_t length)
{
    return std::lround(hz * static_cast<double>(length) / kRateHz);
}

// A swell once per revolution: 1 at the peak, 0 opposite, sharper with a
// larger exponent.
double swell(double revolutionPhase, double peakPhase, double sharpness)
{
    return std::pow(0.5 + 0.5 * std::cos(kTwoPi * (revolutionPhase - peakPhase)), sharpness);
}

// A strength per revolution around 1, joined smoothly (raised cosine) from
// one revolution to the next, the last back to the first.
class RevolutionStrengths
{
  public:
    RevolutionStrengths(int revolutions, double spread, Random& random)
    {
        for (int k = 0; k < revolutions; ++k)
            values_.push_back(1.0 + spread * random.uniform());
    }

    // position in revolutions from the table start, 0..count.
    double at(double position) const
    {
        const int count = static_cast<int>(values_.size());
        const int k = static_cast<int>(std::floor(position)) % count;
        const double t = position - std::floor(position);
        const double blend = 0.5 - 0.5 * std::cos(std::numbers::pi * t);
        return values_[k] + (values_[(k + 1) % count] - values_[k]) * blend;
    }

  private:
    std::vector<double> values_;
};

struct RotationRecipe
{
    std::size_t length;
    int revolutions;
    double darkHz;
    double brightHz;
    double brightQ;
    double peakPhase;  // where in the revolution the mouth passes the microphone
    double sharpness;  // of the swell
    double floorLevel; // level opposite the peak, relative to the peak
    double strengthSpread;
    double rmsTarget;
    std::uint64_t seed;
};

Signal rotationTable(const RotationRecipe& r)
{
    Random random(r.seed);
    Signal dark =
        loopFiltered(whiteNoise(r.length, random), {section(Response::HighPass, 40.0, 0.7),
                                                    section(Response::LowPass, r.darkHz, 0.7)});
    Signal bright = loopFiltered(whiteNoise(r.length, random),
                                 {section(Response::BandPass, r.brightHz, r.brightQ)});
    normaliseRms(dark, 1.0);
    normaliseRms(bright, 1.0);
    const RevolutionStrengths strengths(r.revolutions, r.strengthSpread, random);

    Signal out(r.length);
    const double revolutionsPerSample =
        static_cast<double>(r.revolutions) / static_cast<double>(r.length);
    for (std::size_t n = 0; n < r.length; ++n)
    {
        const double s = swell(cyclePhase(n, r.length, r.revolutions), r.peakPhase, r.sharpness);
        const double level = (r.floorLevel + (1.0 - r.floorLevel) * s) *
                             strengths.at(static_cast<double>(n) * revolutionsPerSample);
        out[n] = level * ((1.0 - s) * dark[n] + s * bright[n]);
    }
    normaliseRms(out, r.rmsTarget);
    return out;
}

struct MotorRecipe
{
    std::size_t length;
    int swells; // once per revolution over the loop
    double humHz;
    std::vector<double> harmonicLevels; // of the hum, fundamental first
    double whineHz;
    double whineLevel;
    double rumbleHz; // low-pass of the rumble noise
    double rumbleLevel;
    double bearingLowHz; // band of the bearing noise
    double bearingHighHz;
    double bearingLevel;
    double swellDepth; // of the noises, 0..1
    double rmsTarget;
    std::uint64_t seed;
};

Signal motorTable(const MotorRecipe& r)
{
    Random random(r.seed);
    Signal out(r.length, 0.0);
    const long humCycles = cyclesNear(r.humHz, r.length);
    for (std::size_t h = 0; h < r.harmonicLevels.size(); ++h)
        addTone(out, humCycles * static_cast<long>(h + 1), r.harmonicLevels[h],
                0.5 + 0.5 * random.uniform());
    addTone(out, cyclesNear(r.whineHz, r.length), r.whineLevel, 0.5 + 0.5 * random.uniform());

    Signal rumble =
        loopFiltered(whiteNoise(r.length, random), {section(Response::HighPass, 20.0, 0.7),
                                                    section(Response::LowPass, r.rumbleHz, 0.7)});
    Signal bearing = loopFiltered(whiteNoise(r.length, random),
                                  {section(Response::HighPass, r.bearingLowHz, 0.7),
                                   section(Response::LowPass, r.bearingHighHz, 0.7)});
    normaliseRms(rumble, r.rumbleLevel);
    normaliseRms(bearing, r.bearingLevel);
    for (std::size_t n = 0; n < r.length; ++n)
    {
        const double s = swell(cyclePhase(n, r.length, r.swells), 0.0, 2.0);
        out[n] += (1.0 - r.swellDepth + r.swellDepth * s) * (rumble[n] + bearing[n]);
    }
    normaliseRms(out, r.rmsTarget);
    return out;
}

Signal clickTable()
{
    struct Resonance
    {
        double hz, decaySec, level;
    };
    constexpr Resonance kResonances[] = {
        {620.0, 0.018, 0.5}, {1750.0, 0.010, 0.6}, {3300.0, 0.005, 0.4}};
    constexpr double kBurstDecaySec = 0.0012;
    struct Impact
    {
        double timeSec, level;
    };
    constexpr Impact kImpacts[] = {{0.0, 1.0}, {0.017, 0.35}};
    constexpr double kFadeSec = 0.008;

    Random random(0xC11C);
    const std::size_t length = kSwitchClickLength;
    const Signal noise = whiteNoise(length, random);
    Signal out(length, 0.0);
    for (const Impact& impact : kImpacts)
    {
        const auto start = static_cast<std::size_t>(std::lround(impact.timeSec * kRateHz));
        for (std::size_t n = start; n < length; ++n)
        {
            const double t = static_cast<double>(n - start) / kRateHz;
            double v = noise[n] * std::exp(-t / kBurstDecaySec);
            for (const Resonance& r : kResonances)
                v += r.level * std::exp(-t / r.decaySec) * std::sin(kTwoPi * r.hz * t);
            out[n] += impact.level * v;
        }
    }
    const auto fade = static_cast<std::size_t>(kFadeSec * kRateHz);
    for (std::size_t k = 0; k < fade; ++k)
    {
        const double t = static_cast<double>(k + 1) / static_cast<double>(fade);
        out[length - fade + k] *= 0.5 + 0.5 * std::cos(std::numbers::pi * t);
    }
    double peak = 0.0;
    for (double x : out)
        peak = std::max(peak, std::fabs(x));
    scaleTo(out, kClickPeak / peak);
    return out;
}

// Shortest text that reads back as the same float, as a C++ float literal.
std::string floatLiteral(float x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(x));
    std::string s(text);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s + "f";
}

bool writeTable(std::FILE* file, const char* name, const Signal& samples, const Signal& tail)
{
    if (std::fprintf(file, "const float %s[%zu] = {\n", name, samples.size() + tail.size()) < 0)
        return false;
    std::size_t column = 0;
    auto put = [&](double x)
    {
        const bool wrap = ++column % 8 == 0;
        return std::fprintf(file, "%s,%s", floatLiteral(static_cast<float>(x)).c_str(),
                            wrap ? "\n" : "") >= 0;
    };
    for (double x : samples)
        if (!put(x)) return false;
    for (double x : tail)
        if (!put(x)) return false;
    return std::fprintf(file, "};\n\n") >= 0;
}

bool writeLoop(std::FILE* file, const char* name, const Signal& samples)
{
    const Signal tail(samples.begin(), samples.begin() + kLoopTailSamples);
    return writeTable(file, name, samples, tail);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const std::string temporary = path + ".part";

    const Signal hornRotation = rotationTable({.length = kHornRotationLength,
                                               .revolutions = kHornRotationRevolutions,
                                               .darkHz = 700.0,
                                               .brightHz = 2600.0,
                                               .brightQ = 1.2,
                                               .peakPhase = 0.0,
                                               .sharpness = 3.0,
                                               .floorLevel = 0.3,
                                               .strengthSpread = 0.15,
                                               .rmsTarget = kRotationRms,
                                               .seed = 0x4A11});
    const Signal drumRotation = rotationTable({.length = kDrumRotationLength,
                                               .revolutions = kDrumRotationRevolutions,
                                               .darkHz = 260.0,
                                               .brightHz = 900.0,
                                               .brightQ = 0.9,
                                               .peakPhase = 0.0,
                                               .sharpness = 1.5,
                                               .floorLevel = 0.4,
                                               .strengthSpread = 0.12,
                                               .rmsTarget = kRotationRms,
                                               .seed = 0xD2A1});
    const MotorRecipe hornMotor{.length = kHornLoopLength,
                                .swells = 1,
                                .humHz = 49.7,
                                .harmonicLevels = {1.0, 0.7, 0.45, 0.3, 0.15},
                                .whineHz = 236.0,
                                .whineLevel = 0.08,
                                .rumbleHz = 120.0,
                                .rumbleLevel = 0.2,
                                .bearingLowHz = 400.0,
                                .bearingHighHz = 3500.0,
                                .bearingLevel = 0.35,
                                .swellDepth = 0.3,
                                .rmsTarget = kMotorLoopRms,
                                .seed = 0x1EF7};
    MotorRecipe hornMotorRight = hornMotor;
    hornMotorRight.seed = 0x2167;
    const MotorRecipe drumMotor{.length = kDrumLoopLength,
                                .swells = kDrumLoopRevolutions,
                                .humHz = 50.0,
                                .harmonicLevels = {1.0, 0.8, 0.5, 0.3, 0.2, 0.1},
                                .whineHz = 150.0,
                                .whineLevel = 0.1,
                                .rumbleHz = 90.0,
                                .rumbleLevel = 0.5,
                                .bearingLowHz = 250.0,
                                .bearingHighHz = 2500.0,
                                .bearingLevel = 0.3,
                                .swellDepth = 0.4,
                                .rmsTarget = kMotorLoopRms,
                                .seed = 0xD4E1};
    const Signal hornLoopLeft = motorTable(hornMotor);
    const Signal hornLoopRight = motorTable(hornMotorRight);
    const Signal drumLoop = motorTable(drumMotor);
    const Signal switchClick = clickTable();

    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file)
    {
        std::perror(temporary.c_str());
        return 1;
    }
    bool ok =
        std::fprintf(file, "// Motor-noise sample tables, generated by generators/noisegen: do not "
                           "edit.\n#include \"engine/MotorNoiseTables.h\"\n\n") >= 0;
    ok = ok && writeLoop(file, "kHornRotation", hornRotation);
    ok = ok && writeLoop(file, "kHornLoopLeft", hornLoopLeft);
    ok = ok && writeLoop(file, "kHornLoopRight", hornLoopRight);
    ok = ok && writeLoop(file, "kDrumRotation", drumRotation);
    ok = ok && writeLoop(file, "kDrumLoop", drumLoop);
    ok = ok && writeTable(file, "kSwitchClick", switchClick, Signal{0.0});
    ok = (std::fclose(file) == 0) && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::perror(path.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
