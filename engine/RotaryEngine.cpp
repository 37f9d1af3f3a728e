#include "RotaryEngine.h"

#include "engine/Ambience.h"
#include "engine/Amplifier.h"
#include "engine/BiquadFilter.h"
#include "engine/CoreFilterTables.h"
#include "engine/DrumRotor.h"
#include "engine/Equaliser.h"
#include "engine/HornRotor.h"
#include "engine/MotorNoise.h"
#include "engine/MultiFilter.h"
#include "engine/OnePole.h"
#include "engine/RateConverter.h"
#include "engine/SampleRate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace
{
constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Block-start work (no fade needed).
enum LightFlag : std::uint32_t
{
    kLightEq = 1u << 0,
    kLightFilter = 1u << 1,
    kLightMotor = 1u << 2,
    kLightHornAcoustics = 1u << 3,
    kLightDrumAcoustics = 1u << 4,
    kLightSaturation = 1u << 5,
    kLightNoise = 1u << 6,
    kLightClick = 1u << 7,
    kLightModIndicator = 1u << 8,
    kLightAll = (1u << 9) - 1u,
};

// The horn rotor sits 0.77 m above the drum; the sources of the cross paths
// hear their rotor from that distance.
constexpr double kHornAboveDrumM = 0.77;
constexpr double kHornAboveDrumSquared = 0.5929;
constexpr double kSourceMicDistanceM = 0.77;
// The horn path after the crossover runs at 64 times (+36 dB) the "Horn
// Gain" level.
constexpr double kHornPathGain = 64.0;
constexpr double kMinusSixDb = 0.50118723362;
// First-order crossover: 0.005^(500/r) = e^(-2π·421.6/r), a high-pass near 421.6 Hz.
constexpr double kCrossoverBase = 0.005;
constexpr double kCrossoverExponentHz = 500.0;
// One-pole smoothing of the cross-path sources, and the dry path.
constexpr double kDrumSourceCutoffHz = 3200.0;
constexpr double kHornSourceCutoffHz = 4500.0;
constexpr double kDryCutoffHz = 3000.0;
// Levels of the cross paths relative to their sources.
constexpr double kSourceGain = 4.0;
constexpr double kPortTapGain = 4.0;
constexpr double kHornToDrumTapGain = 0.25;
constexpr double kHornToHornTapGain = 0.1575;
constexpr double kPortInputGain = 8.0;
constexpr double kPortOutputGain = 8.0;
// Cutoff limits of the microphone high-pass and the drum low-pass.
constexpr double kMinFilterHz = 20.0;
constexpr double kDrumLowPassBase = 0.005; // pole 0.005^(f/r)

// Time constants.
constexpr double kSmoothingSec = 0.03;
constexpr double kFadeSec = 0.02;
constexpr double kModIndicatorSec = 0.5;

// The fade counts as complete at -30 dB of the remaining distance.
constexpr double kFadeOutDone = 0.96837722339; // 1 - 10^(-1.5)
constexpr double kFadeInDone = 0.0316227766;   // 10^(-1.5)

// The cross rings cover the longest cross path at the highest internal rate:
// a microphone at 1.65 m with the smallest AM radius (0.125 m) lies 13.2
// radii out, sqrt(13.2² + 0.77²)·rate·K samples back, about 4950 samples at
// 125 kHz (1 MHz host rate, factor 8).
constexpr int kCrossRingSize = 8192;
constexpr int kCrossRingMask = kCrossRingSize - 1;
constexpr double kMaxCrossDelay = kCrossRingSize - 2;

// Quantities smoothed once per host sample (30 ms).
enum Smoothed : int
{
    kHornInputGain,
    kDrumInputGain,
    kHornMicGain,
    kDrumMicGain,
    kMic2Gain,
    kPan1L,
    kPan1R,
    kPan2L,
    kPan2R,
    kPanDL,
    kPanDR,
    kDrumToHornGain,
    kHornToDrumGain,
    kPortToHornGain,
    kPortToDrumGain,
    kHpfOn,
    kLpfOn,
    kSpreadA,
    kSpreadB,
    kDelayDrumToHorn,
    kDelayPortToHorn,
    kDelayHornToDrum,
    kDelayPortToDrum,
    kDelayHornToHorn,
    kLevelDrumToHorn,
    kLevelPortToHorn,
    kLevelHornToDrum,
    kLevelPortToDrum,
    kLevelHornToHorn,
    kSmoothedCount
};

double panLeft(double p) noexcept
{
    return std::sin((1.0 - p) * std::numbers::pi * 0.5);
}
double panRight(double p) noexcept
{
    return std::sin(p * std::numbers::pi * 0.5);
}

double clampCrossDelay(double samples) noexcept
{
    return samples >= 0.0 ? std::min(samples, kMaxCrossDelay) : 0.0; // also NaN
}

using AtomicDouble = std::atomic<double>;
} // namespace

// ---------------------------------------------------------------------------
// What the setters write. Defaults are the engine values of the default
// preset and internal settings, so a stand-alone engine sounds as shipped.
struct RotaryEngine::Settings
{
    struct Motor
    {
        AtomicDouble slowSpeed;
        AtomicDouble fastSpeed;
        AtomicDouble accelTime;
        AtomicDouble decelTime;
    };
    // Settings of a rotor kind that need a geometry update.
    struct Shape
    {
        AtomicDouble amRadius;
        AtomicDouble attenuation;
        AtomicDouble attenuationDistance;
        AtomicDouble decayExp;
        AtomicDouble flip{1.0};
        std::atomic<int> openBackMode{0};
    };
    // Settings of a rotor kind applied at a block start.
    struct Acoustics
    {
        AtomicDouble fmRadius;
        AtomicDouble reflectionCoeff;
        AtomicDouble reflectionLpf;
        AtomicDouble staticCutoff;
        AtomicDouble saturation;
    };

    // Amplifier and equaliser.
    AtomicDouble inputGain{0.70795};
    std::atomic<AmpType> ampType{AmpType::Tube};
    AtomicDouble drive{1.0};
    AtomicDouble postDriveGain{1.0};
    AtomicDouble eqBottomDb{0.0};
    AtomicDouble eqLoMidDb{0.0};
    AtomicDouble eqLoMidQ{1.0};
    AtomicDouble eqPresenceDb{0.0255};
    AtomicDouble eqPresenceQ{0.7};
    AtomicDouble eqTopShelfDb{0.0};
    AtomicDouble roomColour{0.508422};

    // Core mix.
    AtomicDouble hornGain{1.0};
    AtomicDouble drumGain{1.427};
    AtomicDouble hornMicGain{1.0};
    AtomicDouble drumMicGain{1.0};
    AtomicDouble hornMic2Gain{1.174};
    AtomicDouble hornMic1Pan{0.0};
    AtomicDouble hornMic2Pan{1.0};
    AtomicDouble drumMicPan{0.476328};
    AtomicDouble drumToHornGain{0.705};
    AtomicDouble hornToDrumGain{0.467};
    AtomicDouble portToHornGain{0.071};
    AtomicDouble portToDrumGain{0.251};
    AtomicDouble hornHighPassHz{0.0};
    AtomicDouble drumLowPassHz{0.0};
    AtomicDouble noiseMix{0.0};
    AtomicDouble ambienceLevel{0.0};

    // Update-fade settings.
    std::atomic<int> setupPosition{1};
    AtomicDouble roomSize{0.6};
    AtomicDouble virtualRoomSize{0.7};
    AtomicDouble roomLrDelay{0.261};
    AtomicDouble roomMainCutoff{5000.0};
    AtomicDouble roomCrossCutoff{0.0};

    // Motors.
    Motor horn{{0.673}, {6.771}, {0.617}, {0.784}};
    Motor drum{{0.931}, {6.528}, {3.30}, {4.60}};
    AtomicDouble lever{1.0};
    AtomicDouble brake{0.0};

    // Motor noise.
    AtomicDouble hornNoiseLevel{0.5};
    AtomicDouble drumNoiseLevel{9.26};
    AtomicDouble slowVolume{0.159};
    AtomicDouble fastVolume{0.227};
    AtomicDouble clickVolume{0.151};
    AtomicDouble accelVolume{0.123};

    // Horns.
    AtomicDouble hornMic1Angle{-0.31};
    AtomicDouble hornMic2Angle{0.02};
    AtomicDouble hornMic1Distance{1.0};
    AtomicDouble hornMic2Distance{0.903};
    Shape hornShape{{0.200}, {0.995}, {2.068}, {1.0}};
    Acoustics hornAcoustics{{0.150}, {0.825}, {0.697}, {650.339}, {0.005}};
    std::array<AtomicDouble, static_cast<int>(HornRay::kCount)> hornRayGains{
        {{0.497715}, {0.5}, {0.5}, {0.5}, {0.5}, {0.5}, {0.559258}, {0.696738}, {0.353047}}};
    AtomicDouble hornAmplitudeFloor{0.595};

    // Drums.
    AtomicDouble drumMicAngle{0.0};
    AtomicDouble drumMicDistance{0.35};
    Shape drumShape{{0.202}, {0.984}, {1.962}, {1.001}};
    Acoustics drumAcoustics{{0.200}, {0.826}, {0.26}, {20000.0}, {0.016}};
    std::array<AtomicDouble, static_cast<int>(DrumRay::kCount)> drumRayGains{
        {{0.5}, {0.5}, {0.5}, {0.5}, {0.0}, {0.531}}};
    AtomicDouble drumSplitterHz{100.0};
};

// ---------------------------------------------------------------------------
// Everything the audio thread owns.
struct RotaryEngine::Dsp
{
    Dsp()
        : hornMic1(RotorModel::Full, MotorNoise::Kind::HornLeft),
          hornMic2(RotorModel::Full, MotorNoise::Kind::HornRight), hornSource(RotorModel::Simple),
          drumMic(RotorModel::Full), drumSource(RotorModel::Simple)
    {
        auto build = [](BiquadFilter& f, const BankFilter& s)
        {
            f = BiquadFilter(kFallbackSampleRateHz, s.type, s.frequencyHz, s.q, s.gainDb);
            f.setSaturationBias(kBankSaturationBias);
            f.setEnabled(s.enabled);
        };
        for (int i = 0; i < kHornBankASize; ++i)
            build(bankASources[i], kHornBankA[i]);
        for (int i = 0; i < kHornBankBSize; ++i)
            build(bankBSources[i], kHornBankB[i]);
        drumShelf = BiquadFilter(kFallbackSampleRateHz, FilterType::LowShelf, 250.0, 0.5, 6.0);
        drumShelf.setEnabled(true);
        // The port resonance saturates symmetrically: a bias here would turn
        // into a constant offset at the resonator's output.
        portFilter = BiquadFilter(kFallbackSampleRateHz, FilterType::BandPass, 70.0, 9.0, 0.0);
        portFilter.setEnabled(true);
        for (BiquadFilter* f : {&micHpf1, &micHpf2})
        {
            *f = BiquadFilter(kFallbackSampleRateHz, FilterType::HighPass2, kMinFilterHz, 0.5, 0.0);
            f->setEnabled(true);
        }
        crossDrum.fill(0.0);
        crossHorn.fill(0.0);
        crossPort.fill(0.0);
    }

    template <typename F> void forEachHorn(F&& f)
    {
        f(hornMic1);
        f(hornMic2);
        f(hornSource);
    }
    template <typename F> void forEachDrum(F&& f)
    {
        f(drumMic);
        f(drumSource);
    }
    template <typename F> void forEachCoreFilter(F&& f)
    {
        for (BiquadFilter& b : bankASources)
            f(b);
        for (BiquadFilter& b : bankBSources)
            f(b);
        f(drumShelf);
        f(portFilter);
        f(micHpf1);
        f(micHpf2);
    }
    void reloadBanks() noexcept
    {
        for (int c = 0; c < 3; ++c)
            bankA[c].load(bankASources[4 * c], bankASources[4 * c + 1], bankASources[4 * c + 2],
                          bankASources[4 * c + 3]);
        for (int c = 0; c < 2; ++c)
            bankB[c].load(bankBSources[4 * c], bankBSources[4 * c + 1], bankBSources[4 * c + 2],
                          bankBSources[4 * c + 3]);
    }
    void clearBanks() noexcept
    {
        for (MultiFilter& m : bankA)
            m.clear();
        for (MultiFilter& m : bankB)
            m.clear();
    }
    void clearCrossRings() noexcept
    {
        crossDrum.fill(0.0);
        crossHorn.fill(0.0);
        crossPort.fill(0.0);
        crossWrite = 0;
    }
    double tap(const std::array<double, kCrossRingSize>& ring, double delay) const noexcept
    {
        double position = crossWrite - delay;
        if (position < 0.0) position += kCrossRingSize;
        const int i = static_cast<int>(position);
        const double t = position - i;
        const double x0 = ring[i & kCrossRingMask];
        const double x1 = ring[(i + 1) & kCrossRingMask];
        return x0 + (x1 - x0) * t;
    }

    // Signal chain.
    Amplifier amp;
    Equaliser eq;
    RateConverter rates;
    HornRotor hornMic1, hornMic2, hornSource;
    DrumRotor drumMic, drumSource;
    std::array<BiquadFilter, kHornBankASize> bankASources;
    std::array<BiquadFilter, kHornBankBSize> bankBSources;
    std::array<MultiFilter, 3> bankA;
    std::array<MultiFilter, 2> bankB;
    BiquadFilter drumShelf, portFilter, micHpf1, micHpf2;
    Ambience room;

    // Rates and coefficients.
    double hostRate = kFallbackSampleRateHz;
    double smoothCoeff = 0.0;
    float modIndicatorCoeff = 0.0f;
    double crossCoeff = 0.0;
    double drumSourceCoeff = 0.0;
    double hornSourceCoeff = 0.0;
    double dryCoeff = 0.0;
    double drumLpfCoeff = 0.0;
    double hornSourceAmRadius = 0.2; // as last applied, for the cross-path geometry

    // Values taken at the block start.
    std::array<double, kSmoothedCount> target{};
    std::array<double, kSmoothedCount> value{};
    double noiseMix = 0.0;
    bool ampOnly = false;
    double pan1 = -1.0, pan2 = -1.0, panD = -1.0; // positions the pan gains were made from

    // Running state.
    double hp = 0.0, aPrev = 0.0;
    double crossDrumState = 0.0, crossHornState = 0.0;
    double dryL = 0.0, dryR = 0.0;
    double lpD = 0.0;
    float modIndicator = 0.0f;
    std::array<double, kCrossRingSize> crossDrum, crossHorn, crossPort;
    int crossWrite = 0;
};

// ---------------------------------------------------------------------------

RotaryEngine::RotaryEngine(EngineHost* host)
    : host_(host), settings_(std::make_unique<Settings>()), dsp_(std::make_unique<Dsp>())
{
    // Until the first full reset the fade and smoothing run at the default rate.
    fadeCoeff_ = smoothingCoefficient(kFadeSec, kFallbackSampleRateHz);
    dsp_->smoothCoeff = smoothingCoefficient(kSmoothingSec, kFallbackSampleRateHz);
    lightPending_.store(kLightAll, kRelaxed);
}

RotaryEngine::~RotaryEngine() = default;

void RotaryEngine::initialise() noexcept
{
    applyLightSettings();
    refreshTargets();
    // Every item runs here at once, whatever was requested.
    take(kAllHeavy);
    applySetup(settings_->setupPosition.load(kRelaxed));
    for (int i = 0; i < 3; ++i)
        applyHornGeometry(i);
    for (int i = 0; i < 2; ++i)
        applyDrumGeometry(i);
    dsp_->hostRate = hostRateSetting_.load(kRelaxed);
    configureRates();
    updateNetworkGeometry();
    prepareRatesOnSuspend();
    fullReset();
    // What applySetup raised has been served above.
    take(kAllHeavy);
    refreshTargets();
    fadeState_ = FadeState::Idle;
    fade_ = 0.0;
    fadeTarget_ = 0.0;
}

// ---- flags ----

void RotaryEngine::raise(std::uint32_t flags) noexcept
{
    // Release: whoever takes the flag also sees the value stored before it.
    pending_.fetch_or(flags, std::memory_order_release);
}

std::uint32_t RotaryEngine::take(std::uint32_t flags) noexcept
{
    return pending_.fetch_and(~flags, std::memory_order_acquire) & flags;
}

void RotaryEngine::raiseLight(std::uint32_t flags) noexcept
{
    lightPending_.fetch_or(flags, std::memory_order_release);
}

std::uint32_t RotaryEngine::takeLight(std::uint32_t flags) noexcept
{
    return lightPending_.fetch_and(~flags, std::memory_order_acquire) & flags;
}

// ---- host state ----

void RotaryEngine::setHostRate(double hz) noexcept
{
    if (isValidSampleRate(hz)) hostRateSetting_.store(hz, kRelaxed);
}

void RotaryEngine::suspend() noexcept
{
    raise(kSuspendPending);
}

void RotaryEngine::resume() noexcept
{
    raise(kResetPending | kAllGeometry | kNetworkPending);
}

void RotaryEngine::requestUpdate(std::uint32_t flags) noexcept
{
    raise(flags & kAllHeavy);
}

void RotaryEngine::requestRecovery() noexcept
{
    recoverPending_.store(true, kRelaxed);
    raise(kResetPending);
}

// ---- setters ----

namespace
{
// Stores a finite value; a non-finite one is ignored (it would poison every
// coefficient and smoother it reaches).
bool store(std::atomic<double>& slot, double value) noexcept
{
    if (!std::isfinite(value)) return false;
    slot.store(value, kRelaxed);
    return true;
}
} // namespace

void RotaryEngine::setInputGain(double gain) noexcept
{
    store(settings_->inputGain, gain);
}
void RotaryEngine::setAmpType(AmpType type) noexcept
{
    settings_->ampType.store(type, kRelaxed);
}
void RotaryEngine::setDrive(double gain) noexcept
{
    if (gain > 0.0) store(settings_->drive, gain);
}
void RotaryEngine::setPostDriveGain(double gain) noexcept
{
    store(settings_->postDriveGain, gain);
}
void RotaryEngine::setEqBottom(double gainDb) noexcept
{
    if (store(settings_->eqBottomDb, gainDb)) raiseLight(kLightEq);
}
void RotaryEngine::setEqLoMid(double gainDb, double q) noexcept
{
    if (!std::isfinite(gainDb) || !std::isfinite(q)) return;
    settings_->eqLoMidDb.store(gainDb, kRelaxed);
    settings_->eqLoMidQ.store(q, kRelaxed);
    raiseLight(kLightEq);
}
void RotaryEngine::setEqPresence(double gainDb, double q) noexcept
{
    if (!std::isfinite(gainDb) || !std::isfinite(q)) return;
    settings_->eqPresenceDb.store(gainDb, kRelaxed);
    settings_->eqPresenceQ.store(q, kRelaxed);
    raiseLight(kLightEq);
}
void RotaryEngine::setEqTopShelf(double gainDb) noexcept
{
    if (store(settings_->eqTopShelfDb, gainDb)) raiseLight(kLightEq);
}
void RotaryEngine::setRoomColour(double c) noexcept
{
    if (store(settings_->roomColour, c)) raiseLight(kLightEq);
}

void RotaryEngine::setHornGain(double level) noexcept
{
    store(settings_->hornGain, level);
}
void RotaryEngine::setDrumGain(double level) noexcept
{
    store(settings_->drumGain, level);
}
void RotaryEngine::setHornMicGain(double gain) noexcept
{
    store(settings_->hornMicGain, gain);
}
void RotaryEngine::setDrumMicGain(double gain) noexcept
{
    store(settings_->drumMicGain, gain);
}
void RotaryEngine::setHornMic2Gain(double gain) noexcept
{
    store(settings_->hornMic2Gain, gain);
}
void RotaryEngine::setHornMic1Pan(double position) noexcept
{
    store(settings_->hornMic1Pan, position);
}
void RotaryEngine::setHornMic2Pan(double position) noexcept
{
    store(settings_->hornMic2Pan, position);
}
void RotaryEngine::setDrumMicPan(double position) noexcept
{
    store(settings_->drumMicPan, position);
}
void RotaryEngine::setDrumToHornGain(double gain) noexcept
{
    store(settings_->drumToHornGain, gain);
}
void RotaryEngine::setHornToDrumGain(double gain) noexcept
{
    store(settings_->hornToDrumGain, gain);
}
void RotaryEngine::setPortToHornGain(double gain) noexcept
{
    store(settings_->portToHornGain, gain);
}
void RotaryEngine::setPortToDrumGain(double gain) noexcept
{
    store(settings_->portToDrumGain, gain);
}
void RotaryEngine::setHornHighPass(double hz) noexcept
{
    if (store(settings_->hornHighPassHz, hz)) raiseLight(kLightFilter);
}
void RotaryEngine::setDrumLowPass(double hz) noexcept
{
    if (store(settings_->drumLowPassHz, hz)) raiseLight(kLightFilter);
}
void RotaryEngine::setNoiseMix(double gain) noexcept
{
    store(settings_->noiseMix, gain);
}
void RotaryEngine::setAmbienceLevel(double wet) noexcept
{
    store(settings_->ambienceLevel, wet);
}
void RotaryEngine::setAmpOnly(bool on) noexcept
{
    ampOnly_.store(on, kRelaxed);
}

void RotaryEngine::setCpuMode(CpuMode mode) noexcept
{
    cpuMode_.store(mode, kRelaxed);
}
void RotaryEngine::setSetupPosition(int n) noexcept
{
    settings_->setupPosition.store(std::clamp(n, 0, kSetupPositions - 1), kRelaxed);
}
void RotaryEngine::setRoomSize(double v) noexcept
{
    store(settings_->roomSize, v);
}
void RotaryEngine::setVirtualRoomSize(double v) noexcept
{
    store(settings_->virtualRoomSize, v);
}
void RotaryEngine::setRoomLrDelay(double v) noexcept
{
    store(settings_->roomLrDelay, v);
}
void RotaryEngine::setRoomMainCutoff(double hz) noexcept
{
    store(settings_->roomMainCutoff, hz);
}
void RotaryEngine::setRoomCrossCutoff(double v) noexcept
{
    store(settings_->roomCrossCutoff, v);
}

void RotaryEngine::setHornSlowSpeed(double revPerSec) noexcept
{
    if (store(settings_->horn.slowSpeed, revPerSec)) raiseLight(kLightMotor);
}
void RotaryEngine::setHornFastSpeed(double revPerSec) noexcept
{
    if (store(settings_->horn.fastSpeed, revPerSec)) raiseLight(kLightMotor);
}
void RotaryEngine::setHornAccelTime(double sec) noexcept
{
    if (store(settings_->horn.accelTime, sec)) raiseLight(kLightMotor);
}
void RotaryEngine::setHornDecelTime(double sec) noexcept
{
    if (store(settings_->horn.decelTime, sec)) raiseLight(kLightMotor);
}
void RotaryEngine::setDrumSlowSpeed(double revPerSec) noexcept
{
    if (store(settings_->drum.slowSpeed, revPerSec)) raiseLight(kLightMotor);
}
void RotaryEngine::setDrumFastSpeed(double revPerSec) noexcept
{
    if (store(settings_->drum.fastSpeed, revPerSec)) raiseLight(kLightMotor);
}
void RotaryEngine::setDrumAccelTime(double sec) noexcept
{
    if (store(settings_->drum.accelTime, sec)) raiseLight(kLightMotor);
}
void RotaryEngine::setDrumDecelTime(double sec) noexcept
{
    if (store(settings_->drum.decelTime, sec)) raiseLight(kLightMotor);
}
void RotaryEngine::setLever(double lever) noexcept
{
    if (store(settings_->lever, lever)) raiseLight(kLightMotor);
}
void RotaryEngine::setBrake(double brake) noexcept
{
    if (store(settings_->brake, brake)) raiseLight(kLightMotor);
}
void RotaryEngine::triggerSwitchClick() noexcept
{
    raiseLight(kLightClick);
}

void RotaryEngine::setNoiseLevels(double horn, double drum) noexcept
{
    if (!std::isfinite(horn) || !std::isfinite(drum)) return;
    settings_->hornNoiseLevel.store(horn, kRelaxed);
    settings_->drumNoiseLevel.store(drum, kRelaxed);
    raiseLight(kLightNoise);
}
void RotaryEngine::setNoiseSlowVolume(double k) noexcept
{
    if (store(settings_->slowVolume, k)) raiseLight(kLightNoise);
}
void RotaryEngine::setNoiseFastVolume(double k) noexcept
{
    if (store(settings_->fastVolume, k)) raiseLight(kLightNoise);
}
void RotaryEngine::setNoiseClickVolume(double k) noexcept
{
    if (store(settings_->clickVolume, k)) raiseLight(kLightNoise);
}
void RotaryEngine::setNoiseAccelVolume(double k) noexcept
{
    if (store(settings_->accelVolume, k)) raiseLight(kLightNoise);
}

void RotaryEngine::setHornMic1Angle(double turns) noexcept
{
    store(settings_->hornMic1Angle, turns);
}
void RotaryEngine::setHornMic2Angle(double turns) noexcept
{
    store(settings_->hornMic2Angle, turns);
}
void RotaryEngine::setHornMic1Distance(double metres) noexcept
{
    if (metres > 0.0) store(settings_->hornMic1Distance, metres);
}
void RotaryEngine::setHornMic2Distance(double metres) noexcept
{
    if (metres > 0.0) store(settings_->hornMic2Distance, metres);
}
void RotaryEngine::setHornAmRadius(double metres) noexcept
{
    if (metres > 0.0) store(settings_->hornShape.amRadius, metres);
}
void RotaryEngine::setHornAttenuation(double exponent) noexcept
{
    store(settings_->hornShape.attenuation, exponent);
}
void RotaryEngine::setHornAttenuationDistance(double metres) noexcept
{
    store(settings_->hornShape.attenuationDistance, metres);
}
void RotaryEngine::setHornAttenuationDecayExp(double k) noexcept
{
    store(settings_->hornShape.decayExp, k);
}
void RotaryEngine::setHornFlip(double sign) noexcept
{
    store(settings_->hornShape.flip, sign);
}
void RotaryEngine::setHornOpenBackMode(int mode) noexcept
{
    settings_->hornShape.openBackMode.store(mode, kRelaxed);
}
void RotaryEngine::setHornFmRadius(double metres) noexcept
{
    if (store(settings_->hornAcoustics.fmRadius, metres)) raiseLight(kLightHornAcoustics);
}
void RotaryEngine::setHornRayGain(HornRay ray, double gain) noexcept
{
    const int i = static_cast<int>(ray);
    if (i < 0 || i >= static_cast<int>(HornRay::kCount)) return;
    if (store(settings_->hornRayGains[i], gain)) raiseLight(kLightHornAcoustics);
}
void RotaryEngine::setHornReflectionCoeff(double r) noexcept
{
    if (store(settings_->hornAcoustics.reflectionCoeff, r)) raiseLight(kLightHornAcoustics);
}
void RotaryEngine::setHornReflectionLpf(double octaves) noexcept
{
    if (store(settings_->hornAcoustics.reflectionLpf, octaves)) raiseLight(kLightHornAcoustics);
}
void RotaryEngine::setHornStaticCutoff(double hz) noexcept
{
    if (store(settings_->hornAcoustics.staticCutoff, hz)) raiseLight(kLightHornAcoustics);
}
void RotaryEngine::setHornAmplitudeFloor(double floor) noexcept
{
    if (store(settings_->hornAmplitudeFloor, floor)) raiseLight(kLightHornAcoustics);
}
void RotaryEngine::setHornFilterSaturation(double amount) noexcept
{
    if (store(settings_->hornAcoustics.saturation, amount)) raiseLight(kLightSaturation);
}

void RotaryEngine::setDrumMicAngle(double turns) noexcept
{
    store(settings_->drumMicAngle, turns);
}
void RotaryEngine::setDrumMicDistance(double metres) noexcept
{
    if (metres > 0.0) store(settings_->drumMicDistance, metres);
}
void RotaryEngine::setDrumAmRadius(double metres) noexcept
{
    if (metres > 0.0) store(settings_->drumShape.amRadius, metres);
}
void RotaryEngine::setDrumAttenuation(double exponent) noexcept
{
    store(settings_->drumShape.attenuation, exponent);
}
void RotaryEngine::setDrumAttenuationDistance(double metres) noexcept
{
    store(settings_->drumShape.attenuationDistance, metres);
}
void RotaryEngine::setDrumAttenuationDecayExp(double k) noexcept
{
    store(settings_->drumShape.decayExp, k);
}
void RotaryEngine::setDrumFlip(double sign) noexcept
{
    store(settings_->drumShape.flip, sign);
}
void RotaryEngine::setDrumFmRadius(double metres) noexcept
{
    if (store(settings_->drumAcoustics.fmRadius, metres)) raiseLight(kLightDrumAcoustics);
}
void RotaryEngine::setDrumRayGain(DrumRay ray, double gain) noexcept
{
    const int i = static_cast<int>(ray);
    if (i < 0 || i >= static_cast<int>(DrumRay::kCount)) return;
    if (store(settings_->drumRayGains[i], gain)) raiseLight(kLightDrumAcoustics);
}
void RotaryEngine::setDrumReflectionCoeff(double r) noexcept
{
    if (store(settings_->drumAcoustics.reflectionCoeff, r)) raiseLight(kLightDrumAcoustics);
}
void RotaryEngine::setDrumReflectionLpf(double octaves) noexcept
{
    if (store(settings_->drumAcoustics.reflectionLpf, octaves)) raiseLight(kLightDrumAcoustics);
}
void RotaryEngine::setDrumStaticCutoff(double hz) noexcept
{
    if (store(settings_->drumAcoustics.staticCutoff, hz)) raiseLight(kLightDrumAcoustics);
}
void RotaryEngine::setDrumSplitterFrequency(double hz) noexcept
{
    if (store(settings_->drumSplitterHz, hz)) raiseLight(kLightDrumAcoustics);
}
void RotaryEngine::setDrumFilterSaturation(double amount) noexcept
{
    if (store(settings_->drumAcoustics.saturation, amount)) raiseLight(kLightSaturation);
}

void RotaryEngine::lightModIndicator() noexcept
{
    modIndicatorOut_.store(1.0f, kRelaxed);
    raiseLight(kLightModIndicator);
}

// ---- read-back ----

double RotaryEngine::hostRate() const noexcept
{
    return dsp_->rates.hostRate();
}
double RotaryEngine::internalRate() const noexcept
{
    return dsp_->rates.internalRate();
}
int RotaryEngine::factor() const noexcept
{
    return dsp_->rates.factor();
}
double RotaryEngine::interpGain() const noexcept
{
    return dsp_->rates.interpGain();
}
const float* RotaryEngine::firTable() const noexcept
{
    return dsp_->rates.fir();
}

// ---- block-start work ----

void RotaryEngine::applyEqSettings() noexcept
{
    Settings& s = *settings_;
    Dsp& d = *dsp_;
    d.eq.setPresence(s.eqPresenceDb.load(kRelaxed), s.eqPresenceQ.load(kRelaxed));
    d.eq.setLoMid(s.eqLoMidDb.load(kRelaxed), s.eqLoMidQ.load(kRelaxed));
    d.eq.setTopShelf(s.eqTopShelfDb.load(kRelaxed));
    d.eq.setBottom(s.eqBottomDb.load(kRelaxed));
    d.room.setColour(s.roomColour.load(kRelaxed));
}

void RotaryEngine::applyFilterSettings() noexcept
{
    Settings& s = *settings_;
    Dsp& d = *dsp_;
    const double r = d.rates.internalRate();
    const double halfRate = 0.5 * r;

    const double hpf = s.hornHighPassHz.load(kRelaxed);
    const bool hpfOn = hpf > 0.0;
    const double hpfHz = hpfOn ? std::clamp(hpf, kMinFilterHz, halfRate) : kMinFilterHz;
    d.micHpf1.setFrequency(hpfHz);
    d.micHpf2.setFrequency(hpfHz);
    d.target[kHpfOn] = hpfOn ? 1.0 : 0.0;

    const double lpf = s.drumLowPassHz.load(kRelaxed);
    const bool lpfOn = lpf > 0.0;
    const double lpfHz = lpfOn ? std::clamp(lpf, kMinFilterHz, halfRate) : halfRate;
    d.drumLpfCoeff = flushTiny(std::pow(kDrumLowPassBase, lpfHz / r), kSmootherGuard);
    d.target[kLpfOn] = lpfOn ? 1.0 : 0.0;
}

void RotaryEngine::applySaturation() noexcept
{
    Settings& s = *settings_;
    Dsp& d = *dsp_;
    const double horn = s.hornAcoustics.saturation.load(kRelaxed);
    for (int i = 0; i < kHornBankASize; ++i)
        d.bankASources[i].setSaturation(kHornBankA[i].saturates ? horn : 0.0);
    for (int i = 0; i < kHornBankBSize; ++i)
        d.bankBSources[i].setSaturation(kHornBankB[i].saturates ? horn : 0.0);
    d.reloadBanks();
    // "Drum Filter Saturation" also drives the bass-reflex port's resonance.
    const double drum = s.drumAcoustics.saturation.load(kRelaxed);
    d.portFilter.setSaturation(drum);
    d.forEachDrum([&](DrumRotor& r) { r.setFilterSaturation(drum); });
}

void RotaryEngine::applyLightSettings() noexcept
{
    const std::uint32_t light = takeLight(kLightAll);
    if (light == 0) return;
    Settings& s = *settings_;
    Dsp& d = *dsp_;

    if (light & kLightEq) applyEqSettings();
    if (light & kLightFilter) applyFilterSettings();
    if (light & kLightMotor)
    {
        auto applyMotor = [&](auto& m, const Settings::Motor& set)
        {
            m.setSlowSpeed(set.slowSpeed.load(kRelaxed));
            m.setFastSpeed(set.fastSpeed.load(kRelaxed));
            m.setAccelTime(set.accelTime.load(kRelaxed));
            m.setDecelTime(set.decelTime.load(kRelaxed));
            // The lever first: while braked it is only stored, and releasing
            // the brake then applies it.
            m.setLever(s.lever.load(kRelaxed));
            m.setBrake(s.brake.load(kRelaxed));
        };
        d.forEachHorn([&](HornRotor& h) { applyMotor(h, s.horn); });
        d.forEachDrum([&](DrumRotor& r) { applyMotor(r, s.drum); });
    }
    if (light & kLightHornAcoustics)
    {
        const Settings::Acoustics& a = s.hornAcoustics;
        d.forEachHorn(
            [&](HornRotor& h)
            {
                h.setFmRadius(a.fmRadius.load(kRelaxed));
                h.setReflectionCoeff(a.reflectionCoeff.load(kRelaxed));
                h.setReflectionLpf(a.reflectionLpf.load(kRelaxed));
                h.setStaticFilterCutoff(a.staticCutoff.load(kRelaxed));
                h.setAmplitudeFloor(s.hornAmplitudeFloor.load(kRelaxed));
                HornRayGains& g = h.rayGains();
                g.front = s.hornRayGains[static_cast<int>(HornRay::Front)].load(kRelaxed);
                g.backSides = s.hornRayGains[static_cast<int>(HornRay::BackSides)].load(kRelaxed);
                g.backRight = s.hornRayGains[static_cast<int>(HornRay::BackRight)].load(kRelaxed);
                g.backLeft = s.hornRayGains[static_cast<int>(HornRay::BackLeft)].load(kRelaxed);
                g.lbr = s.hornRayGains[static_cast<int>(HornRay::Lbr)].load(kRelaxed);
                g.rbl = s.hornRayGains[static_cast<int>(HornRay::Rbl)].load(kRelaxed);
                g.misc = s.hornRayGains[static_cast<int>(HornRay::Misc)].load(kRelaxed);
                g.zAxis = s.hornRayGains[static_cast<int>(HornRay::ZAxis)].load(kRelaxed);
                g.staticRay = s.hornRayGains[static_cast<int>(HornRay::Static)].load(kRelaxed);
            });
    }
    if (light & kLightDrumAcoustics)
    {
        const Settings::Acoustics& a = s.drumAcoustics;
        d.forEachDrum(
            [&](DrumRotor& r)
            {
                r.setFmRadius(a.fmRadius.load(kRelaxed));
                r.setReflectionCoeff(a.reflectionCoeff.load(kRelaxed));
                r.setReflectionLpf(a.reflectionLpf.load(kRelaxed));
                r.setStaticFilterCutoff(a.staticCutoff.load(kRelaxed));
                DrumRayGains& g = r.rayGains();
                g.front = s.drumRayGains[static_cast<int>(DrumRay::Front)].load(kRelaxed);
                g.backSides = s.drumRayGains[static_cast<int>(DrumRay::BackSides)].load(kRelaxed);
                g.ray3 = s.drumRayGains[static_cast<int>(DrumRay::Ray3)].load(kRelaxed);
                g.ray4 = s.drumRayGains[static_cast<int>(DrumRay::Ray4)].load(kRelaxed);
                g.staticRay = s.drumRayGains[static_cast<int>(DrumRay::Static)].load(kRelaxed);
                g.lowStatic = s.drumRayGains[static_cast<int>(DrumRay::LowStatic)].load(kRelaxed);
            });
        d.drumMic.setSplitterFrequency(s.drumSplitterHz.load(kRelaxed));
    }
    if (light & kLightSaturation) applySaturation();
    if (light & kLightNoise)
    {
        const double horn = s.hornNoiseLevel.load(kRelaxed);
        d.hornMic1.setNoiseLevel(horn);
        d.hornMic2.setNoiseLevel(horn);
        d.drumMic.setNoiseLevel(s.drumNoiseLevel.load(kRelaxed));
        for (MotorNoise* n :
             {d.hornMic1.noisePlayer(), d.hornMic2.noisePlayer(), d.drumMic.noisePlayer()})
        {
            n->setSlowVolume(s.slowVolume.load(kRelaxed));
            n->setFastVolume(s.fastVolume.load(kRelaxed));
            n->setClickVolume(s.clickVolume.load(kRelaxed));
            n->setAccelVolume(s.accelVolume.load(kRelaxed));
        }
    }
    if (light & kLightClick)
    {
        for (MotorNoise* n :
             {d.hornMic1.noisePlayer(), d.hornMic2.noisePlayer(), d.drumMic.noisePlayer()})
            n->triggerClick();
    }
    if (light & kLightModIndicator) d.modIndicator = 1.0f;
}

void RotaryEngine::refreshTargets() noexcept
{
    Settings& s = *settings_;
    Dsp& d = *dsp_;
    d.amp.setInputGain(s.inputGain.load(kRelaxed));
    d.amp.setDrive(s.drive.load(kRelaxed));
    d.amp.setPostDriveGain(s.postDriveGain.load(kRelaxed));
    d.amp.setType(s.ampType.load(kRelaxed));
    d.room.setWet(s.ambienceLevel.load(kRelaxed));

    auto& t = d.target;
    t[kHornInputGain] = kHornPathGain * s.hornGain.load(kRelaxed);
    t[kDrumInputGain] = s.drumGain.load(kRelaxed);
    t[kHornMicGain] = s.hornMicGain.load(kRelaxed);
    t[kDrumMicGain] = s.drumMicGain.load(kRelaxed);
    t[kMic2Gain] = s.hornMic2Gain.load(kRelaxed);
    t[kDrumToHornGain] = s.drumToHornGain.load(kRelaxed);
    t[kHornToDrumGain] = s.hornToDrumGain.load(kRelaxed);
    t[kPortToHornGain] = s.portToHornGain.load(kRelaxed);
    t[kPortToDrumGain] = s.portToDrumGain.load(kRelaxed);
    auto pan = [&](double position, double& last, int left)
    {
        if (position == last) return;
        last = position;
        t[left] = panLeft(position);
        t[left + 1] = panRight(position);
    };
    pan(s.hornMic1Pan.load(kRelaxed), d.pan1, kPan1L);
    pan(s.hornMic2Pan.load(kRelaxed), d.pan2, kPan2L);
    pan(s.drumMicPan.load(kRelaxed), d.panD, kPanDL);
    d.noiseMix = s.noiseMix.load(kRelaxed);
    d.ampOnly = ampOnly_.load(kRelaxed);
}

// ---- update machine ----

void RotaryEngine::beginBlock() noexcept
{
    applyLightSettings();
    if ((fadeState_ == FadeState::Idle || fadeState_ == FadeState::FadingIn) &&
        (pending_.load(std::memory_order_relaxed) & kAllHeavy) != 0)
    {
        fadeState_ = FadeState::FadingOut;
        fadeTarget_ = 1.0;
    }
    if (fadeState_ == FadeState::Updating) serveUpdateItem();
    refreshTargets();
}

void RotaryEngine::endBlock() noexcept
{
    if (fadeState_ == FadeState::FadingOut && fade_ > kFadeOutDone)
    {
        fade_ = 1.0;
        fadeState_ = FadeState::Updating;
    }
    else if (fadeState_ == FadeState::FadingIn && fade_ < kFadeInDone)
    {
        fade_ = 0.0;
        fadeState_ = FadeState::Idle;
    }
    Dsp& d = *dsp_;
    hornPhaseOut_.store(d.hornMic1.motor().phase(), kRelaxed);
    drumPhaseOut_.store(d.drumMic.motor().phase(), kRelaxed);
    // A new light from the MIDI input wins over the decayed value.
    if ((lightPending_.load(kRelaxed) & kLightModIndicator) == 0)
        modIndicatorOut_.store(d.modIndicator, kRelaxed);
}

void RotaryEngine::serveUpdateItem() noexcept
{
    Settings& s = *settings_;
    const std::uint32_t p = pending_.load(std::memory_order_acquire);
    if (p & kSuspendPending)
    {
        take(kSuspendPending);
        prepareRatesOnSuspend();
        return;
    }
    if (p & kResetPending)
    {
        // A suspend that arrives meanwhile keeps its flag: its preparation
        // still has to run.
        constexpr std::uint32_t kResetCovers = kAllHeavy & ~kSuspendPending;
        take(kResetCovers);
        fullReset();
        applySetup(s.setupPosition.load(kRelaxed));
        applyRoomSettings();
        dsp_->room.setupRoom();
        // Clear what applySetup raised (the geometry below covers it), so a
        // resume fades once, not twice. A change arriving after this point
        // keeps its flag and gets its own update.
        take(kResetCovers);
        for (int i = 0; i < 3; ++i)
            applyHornGeometry(i);
        for (int i = 0; i < 2; ++i)
            applyDrumGeometry(i);
        updateNetworkGeometry();
        fadeTarget_ = 0.0;
        fadeState_ = FadeState::FadingIn;
        return;
    }
    if (p & (kSetupPending | kRoomPending))
    {
        const std::uint32_t t = take(kSetupPending | kRoomPending);
        if (t & kSetupPending) applySetup(s.setupPosition.load(kRelaxed));
        if (t & kRoomPending)
        {
            applyRoomSettings();
            dsp_->room.setupRoom();
        }
        return;
    }
    if (p & (kGeometryMic1 | kGeometryMic2))
    {
        const std::uint32_t t = take(kGeometryMic1 | kGeometryMic2);
        if (t & kGeometryMic1) applyHornGeometry(0);
        if (t & kGeometryMic2) applyHornGeometry(1);
        return;
    }
    if (p & (kGeometryHornSource | kGeometryDrumMic | kGeometryDrumSource))
    {
        const std::uint32_t t = take(kGeometryHornSource | kGeometryDrumMic | kGeometryDrumSource);
        if (t & kGeometryHornSource) applyHornGeometry(2);
        if (t & kGeometryDrumMic) applyDrumGeometry(0);
        if (t & kGeometryDrumSource) applyDrumGeometry(1);
        return;
    }
    if (p & kRatesPending)
    {
        take(kRatesPending);
        configureRates();
        return;
    }
    if (p & kNetworkPending)
    {
        take(kNetworkPending);
        updateNetworkGeometry();
        return;
    }
    fadeTarget_ = 0.0;
    fadeState_ = FadeState::FadingIn;
}

void RotaryEngine::applyRoomSettings() noexcept
{
    const Settings& s = *settings_;
    Ambience& room = dsp_->room;
    room.setRoomSize(s.roomSize.load(kRelaxed));
    room.setVirtualSize(s.virtualRoomSize.load(kRelaxed));
    room.setLrDelay(s.roomLrDelay.load(kRelaxed));
    room.setMainCutoff(s.roomMainCutoff.load(kRelaxed));
    room.setCrossCutoff(s.roomCrossCutoff.load(kRelaxed));
}

void RotaryEngine::applyHornGeometry(int which) noexcept
{
    Settings& s = *settings_;
    Dsp& d = *dsp_;
    HornRotor& h = which == 0 ? d.hornMic1 : (which == 1 ? d.hornMic2 : d.hornSource);
    const Settings::Shape& shape = s.hornShape;
    if (which == 0)
    {
        h.setMicAngle(s.hornMic1Angle.load(kRelaxed));
        h.setMicDistance(s.hornMic1Distance.load(kRelaxed));
    }
    else if (which == 1)
    {
        h.setMicAngle(s.hornMic2Angle.load(kRelaxed));
        h.setMicDistance(s.hornMic2Distance.load(kRelaxed));
    }
    else
    {
        h.setMicAngle(0.0);
        h.setMicDistance(kSourceMicDistanceM);
    }
    h.setFlip(shape.flip.load(kRelaxed));
    const double amRadius = shape.amRadius.load(kRelaxed);
    h.setAmRadius(amRadius);
    if (which == 2) d.hornSourceAmRadius = amRadius;
    h.setAttenuation(shape.attenuation.load(kRelaxed));
    h.setAttenuationDistance(shape.attenuationDistance.load(kRelaxed));
    h.setAttenuationDecayExp(shape.decayExp.load(kRelaxed));
    h.setOpenBackMode(shape.openBackMode.load(kRelaxed));
    h.updateGeometry();
}

void RotaryEngine::applyDrumGeometry(int which) noexcept
{
    Settings& s = *settings_;
    Dsp& d = *dsp_;
    DrumRotor& r = which == 0 ? d.drumMic : d.drumSource;
    const Settings::Shape& shape = s.drumShape;
    if (which == 0)
    {
        r.setMicAngle(s.drumMicAngle.load(kRelaxed));
        r.setMicDistance(s.drumMicDistance.load(kRelaxed));
    }
    else
    {
        r.setMicAngle(0.0);
        r.setMicDistance(kSourceMicDistanceM);
    }
    r.setFlip(shape.flip.load(kRelaxed));
    r.setAmRadius(shape.amRadius.load(kRelaxed));
    r.setAttenuation(shape.attenuation.load(kRelaxed));
    r.setAttenuationDistance(shape.attenuationDistance.load(kRelaxed));
    r.setAttenuationDecayExp(shape.decayExp.load(kRelaxed));
    r.updateGeometry();
}

void RotaryEngine::applySetup(int n) noexcept
{
    const SetupPreset& preset = kSetupPresets[std::clamp(n, 0, kSetupPositions - 1)];
    if (host_ != nullptr) host_->applySetupSettings(preset);
    setupGain_ = preset.setupGain;
    dsp_->target[kSpreadA] = kNoiseSpreadA;
    dsp_->target[kSpreadB] = kNoiseSpreadB;
}

// ---- rates, resets, filters ----

void RotaryEngine::chooseRates(bool setInterpGain) noexcept
{
    Dsp& d = *dsp_;
    d.rates.configure(d.hostRate, cpuMode_.load(kRelaxed), setInterpGain);
    const double r = d.rates.internalRate();
    const int f = d.rates.factor();
    d.forEachHorn([&](HornRotor& h) { h.setRotorRate(r, f); });
    d.forEachDrum([&](DrumRotor& h) { h.setRotorRate(r, f); });
}

void RotaryEngine::configureRates() noexcept
{
    chooseRates(true);
    Settings& s = *settings_;
    Dsp& d = *dsp_;
    const double hornLpf = s.hornAcoustics.reflectionLpf.load(kRelaxed);
    const double drumLpf = s.drumAcoustics.reflectionLpf.load(kRelaxed);
    d.forEachHorn([&](HornRotor& h) { h.setReflectionLpf(hornLpf); });
    d.forEachDrum([&](DrumRotor& r) { r.setReflectionLpf(drumLpf); });
    resetEngine();
    prepareFilters();
}

void RotaryEngine::prepareRatesOnSuspend() noexcept
{
    Dsp& d = *dsp_;
    d.hostRate = hostRateSetting_.load(kRelaxed);
    chooseRates(false);
    resetEngine();
    d.eq.setGliding(false);
    d.forEachCoreFilter([](BiquadFilter& f) { f.setSnap(true); });
    d.clearCrossRings();
    d.clearBanks();
    d.amp.clearDcState(HistoryClear::All);
    d.rates.clear();
}

void RotaryEngine::resetEngine() noexcept
{
    Dsp& d = *dsp_;
    d.clearBanks();
    d.hp = d.aPrev = 0.0;
    d.crossDrumState = d.crossHornState = 0.0;
    d.dryL = d.dryR = 0.0;
    d.lpD = 0.0;
    d.rates.prepareOutputFilters();
    // Every filter snaps to its design; the histories go on (the port and
    // the equaliser would otherwise restart from silence at every fade-in),
    // except a value that is not finite.
    d.eq.setGliding(false);
    d.eq.jumpToTarget();
    d.forEachCoreFilter(
        [](BiquadFilter& f)
        {
            f.setSnap(true);
            f.jumpToTarget();
        });
    d.room.snapColour();
    d.forEachHorn([](HornRotor& h) { h.resetState(); });
    d.forEachDrum([](DrumRotor& r) { r.resetState(); });
    clearFilterHistories(HistoryClear::NonFinite);
}

void RotaryEngine::clearFilterHistories(HistoryClear which) noexcept
{
    Dsp& d = *dsp_;
    d.eq.clearHistory(which);
    d.forEachCoreFilter([which](BiquadFilter& f) { f.clearHistory(which); });
    d.room.clearColourHistory(which);
    d.rates.clearFilterHistory(which);
    d.forEachHorn([which](HornRotor& h) { h.clearFilterHistory(which); });
    d.forEachDrum([which](DrumRotor& r) { r.clearFilterHistory(which); });
    d.amp.clearDcState(which);
}

void RotaryEngine::prepareFilters() noexcept
{
    Dsp& d = *dsp_;
    const double host = d.rates.hostRate();
    const double internal = d.rates.internalRate();
    d.eq.setSampleRate(host);
    d.eq.setGliding(true);
    d.rates.prepareOutputFilters();
    d.forEachCoreFilter(
        [&](BiquadFilter& f)
        {
            f.setSampleRate(internal);
            f.setSnap(false);
        });
    d.room.setSampleRate(internal);
    d.reloadBanks();
    prepareCoreFilters();
    d.forEachHorn([](HornRotor& h) { h.rebuildFilters(); });
    d.forEachDrum([](DrumRotor& r) { r.rebuildFilters(); });
}

void RotaryEngine::prepareCoreFilters() noexcept
{
    Dsp& d = *dsp_;
    const double r = d.rates.internalRate();
    d.crossCoeff = std::pow(kCrossoverBase, kCrossoverExponentHz / r);
    d.drumSourceCoeff = std::exp(-kTwoPi * kDrumSourceCutoffHz / r);
    d.hornSourceCoeff = std::exp(-kTwoPi * kHornSourceCutoffHz / r);
    d.dryCoeff = std::exp(-kTwoPi * kDryCutoffHz / r);
    applyFilterSettings();
}

void RotaryEngine::fullReset() noexcept
{
    Dsp& d = *dsp_;
    d.hostRate = hostRateSetting_.load(kRelaxed);
    d.rates.restartCounter();
    configureRates();

    const double host = d.rates.hostRate();
    d.smoothCoeff = smoothingCoefficient(kSmoothingSec, host);
    fadeCoeff_ = smoothingCoefficient(kFadeSec, host);
    d.modIndicatorCoeff = static_cast<float>(smoothingCoefficient(kModIndicatorSec, host));
    d.amp.setHostRate(host);

    refreshTargets();
    d.value = d.target;
    d.amp.snapToTargets();
    // After an overflow nothing of the old state may survive.
    if (recoverPending_.exchange(false, kRelaxed)) clearFilterHistories(HistoryClear::All);

    d.clearCrossRings();
    applyRoomSettings();
    d.room.resetRoom();
    d.rates.clear();
    if (host_ != nullptr) host_->onFullReset();
}

void RotaryEngine::updateNetworkGeometry() noexcept
{
    Dsp& d = *dsp_;
    const double r = d.rates.internalRate();
    const double samplesPerMetre = r * kSecondsPerMetre;
    const double x0 = d.hornSourceAmRadius;
    auto& t = d.target;

    const auto [dx, dy] = d.drumMic.micPosition();
    const double a = std::sqrt(dx * dx + dy * dy);
    t[kLevelPortToDrum] = d.drumSource.attenuationAt(a);
    t[kDelayPortToDrum] = clampCrossDelay(a * samplesPerMetre);

    const double f = std::sqrt((dx - x0) * (dx - x0) + dy * dy + kHornAboveDrumSquared);
    t[kLevelHornToDrum] = d.hornSource.attenuationAt(f);
    t[kDelayHornToDrum] = clampCrossDelay((f - kHornAboveDrumM) * samplesPerMetre);

    const auto [hx, hy] = d.hornMic1.micPosition();
    const double l = std::sqrt((hx - x0) * (hx - x0) + hy * hy + kHornAboveDrumSquared);
    t[kLevelHornToHorn] = d.hornSource.attenuationAt(l);
    t[kDelayHornToHorn] = clampCrossDelay((l - kHornAboveDrumM) * samplesPerMetre);

    const double o = std::sqrt(hx * hx + hy * hy + kHornAboveDrumSquared);
    t[kLevelDrumToHorn] = d.drumSource.attenuationAt(o);
    t[kLevelPortToHorn] = t[kLevelDrumToHorn];
    t[kDelayPortToHorn] = clampCrossDelay(o * samplesPerMetre);
    t[kDelayDrumToHorn] = clampCrossDelay((o - kHornAboveDrumM) * samplesPerMetre);
}

// ---- per sample ----

EngineFrame RotaryEngine::processFrame(double inL, double inR) noexcept
{
    if (fadeState_ != FadeState::Idle) fade_ = smoothTowards(fade_, fadeTarget_, fadeCoeff_);
    // A NaN or Inf from the host would stay in every recursive state forever.
    if (!std::isfinite(inL)) inL = 0.0;
    if (!std::isfinite(inR)) inR = 0.0;
    const EngineFrame y = processSample(inL, inR);
    if (std::isfinite(y.left) && std::isfinite(y.right)) return y;
    // Something overflowed: play the input and rebuild the engine behind the fade.
    requestRecovery();
    return {inL, inR};
}

EngineFrame RotaryEngine::processSample(double inL, double inR) noexcept
{
    Dsp& d = *dsp_;
    d.amp.advance();
    for (int k = 0; k < kSmoothedCount; ++k)
        d.value[k] = smoothTowards(d.value[k], d.target[k], d.smoothCoeff);
    d.modIndicator = (0.0f - d.modIndicator) * d.modIndicatorCoeff + d.modIndicator;

    const double a = d.eq.process(d.amp.amplify(d.amp.monoInput(inL, inR)));

    const double dryGain = 0.5 * d.amp.inputGain();
    d.dryL = onePoleLowPass(d.dryL, dryGain * inL, d.dryCoeff);
    d.dryR = onePoleLowPass(d.dryR, dryGain * inR, d.dryCoeff);
    const double wet = 1.0 - fade_;
    if (d.ampOnly) return {wet * a + fade_ * d.dryL, wet * a + fade_ * d.dryR};

    double rotorIn;
    EngineFrame rotor{0.0, 0.0};
    if (d.rates.decimate(a, rotorIn)) rotor = rotarySection(rotorIn);
    const RateConverter::Frame out = d.rates.interpolate(rotor.left, rotor.right);
    return {wet * out.left + fade_ * d.dryL, wet * out.right + fade_ * d.dryR};
}

EngineFrame RotaryEngine::rotarySection(double a) noexcept
{
    Dsp& d = *dsp_;
    const auto& v = d.value;

    const double drumIn = d.drumShelf.processPlain(a) * v[kDrumInputGain];
    d.hp = flushTiny(d.hp * d.crossCoeff + (a - d.aPrev), kSmootherGuard);
    d.aPrev = a;
    const double hornIn = d.hp * v[kHornInputGain];
    const double hornA = d.bankA[2].process(d.bankA[1].process(d.bankA[0].process(hornIn)));
    const double hornB = d.bankB[1].process(d.bankB[0].process(hornIn));

    const double t1 =
        d.tap(d.crossDrum, v[kDelayDrumToHorn]) * v[kLevelDrumToHorn] * v[kDrumToHornGain];
    const double t2 = d.tap(d.crossPort, v[kDelayPortToHorn]) * v[kPortToHornGain] *
                      v[kLevelPortToHorn] * kPortTapGain;
    const double t3 = d.tap(d.crossHorn, v[kDelayHornToDrum]) * v[kLevelHornToDrum] *
                      v[kHornToDrumGain] * kHornToDrumTapGain;
    const double t4 = d.tap(d.crossPort, v[kDelayPortToDrum]) * v[kPortToDrumGain] *
                      v[kLevelPortToDrum] * kPortTapGain;
    const double t5 =
        d.tap(d.crossHorn, v[kDelayHornToHorn]) * v[kLevelHornToHorn] * kHornToHornTapGain;

    const double drum = d.drumMic.process(drumIn);
    const double drumLow = d.drumMic.lowOutput();
    const double noiseD = d.drumMic.noisePlayer()->process();
    const double h1 = d.hornMic1.process(hornA);
    const double h2 = d.hornMic2.process(hornA);
    const double noise1 = 0.5 * d.hornMic1.noisePlayer()->process();
    const double noise2 = 0.5 * d.hornMic2.noisePlayer()->process();

    const double sD = kSourceGain * d.drumSource.process(drumIn);
    d.crossDrumState = onePoleLowPass(d.crossDrumState, sD, d.drumSourceCoeff);
    const double sH = kSourceGain * d.hornSource.process(hornB);
    d.crossHornState = onePoleLowPass(d.crossHornState, sH, d.hornSourceCoeff);
    const int w = d.crossWrite;
    d.crossDrum[w] = d.crossDrumState;
    d.crossHorn[w] = d.crossHornState;
    d.crossPort[w] =
        d.portFilter.processSaturating(kPortInputGain * a) * v[kDrumInputGain] * kPortOutputGain;

    const double hornLevel = v[kHornMicGain] * setupGain_;
    const double mic2Level = hornLevel * v[kMic2Gain];
    const double drumLevel = v[kDrumMicGain];
    const double dMic = (t3 + t4 + drum + drumLow) * drumLevel;
    const double hornCross = t1 + t2 + t5;
    const double hMic1 = (0.5 * h1 + hornCross) * hornLevel;
    const double hMic2 = (0.5 * h2 + hornCross) * mic2Level;

    const double spreadA = v[kSpreadA];
    const double spreadB = v[kSpreadB];
    const double noiseL = spreadB * noise1 + spreadA * noise2;
    const double noiseR = spreadB * noise2 + spreadA * noise1;
    const double sendL =
        hMic2 * v[kPan2L] + hMic1 * v[kPan1L] + dMic * v[kPanDL] + (noiseL + noiseD) * d.noiseMix;
    const double sendR =
        hMic2 * v[kPan2R] + hMic1 * v[kPan1R] + dMic * v[kPanDR] + (noiseR + noiseD) * d.noiseMix;
    const Ambience::Frame e = d.room.process(sendL, sendR);

    const double dMic2 = dMic + (e.left * d.drumMic.levelScale() + noiseD) * drumLevel;
    const double hMic1b = hMic1 + (e.left * d.hornMic1.levelScale() + noiseL) * hornLevel;
    const double hMic2b = hMic2 + (e.right * d.hornMic2.levelScale() + noiseR) * mic2Level;

    const double hpfOn = v[kHpfOn];
    const double lpfOn = v[kLpfOn];
    const double hMic1c = (1.0 - hpfOn) * hMic1b + hpfOn * d.micHpf1.process(hMic1b);
    const double hMic2c = (1.0 - hpfOn) * hMic2b + hpfOn * d.micHpf2.process(hMic2b);
    d.lpD = onePoleLowPass(d.lpD, dMic2, d.drumLpfCoeff);
    const double dMic3 = (1.0 - lpfOn) * dMic2 + lpfOn * d.lpD;

    d.crossWrite = (w + 1) & kCrossRingMask;

    return {(hMic2c * v[kPan2L] + hMic1c * v[kPan1L] + dMic3 * v[kPanDL]) * kMinusSixDb,
            (hMic2c * v[kPan2R] + hMic1c * v[kPan1R] + dMic3 * v[kPanDR]) * kMinusSixDb};
}
