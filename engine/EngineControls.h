#pragma once

#include "engine/Amplifier.h"
#include "engine/RateConverter.h"
#include "engine/UpdateFade.h"

#include <array>
#include <atomic>
#include <cstdint>

// Rays of the horn model whose gains are written directly ("Horn Ray 1
// (front)" .. "Horn Static Ray").
enum class HornRay : int
{
    Front,
    BackSides,
    BackRight,
    BackLeft,
    Lbr,
    Rbl,
    Misc,
    ZAxis,
    Static,
    kCount
};

// Drum ray gains ("Drum Ray 1 (front)" .. "Drum LP Static Gain").
enum class DrumRay : int
{
    Front,
    BackSides,
    Ray3,
    Ray4,
    Static,
    LowStatic,
    kCount
};

// The two rotor kinds whose settings come in pairs: every horn (both
// microphone horns and the source horn) or every drum.
enum class RotorKind : int
{
    Horn,
    Drum,
};

// Block-start work: cheap settings applied without a fade.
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

// What the setters write, one relaxed atomic per value. Defaults are the
// engine values of the default preset and internal settings, so a
// stand-alone engine sounds as shipped.
struct ControlValues
{
    using AtomicDouble = std::atomic<double>;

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
    std::atomic<bool> ampOnly{false};

    // Update-fade settings.
    std::atomic<CpuMode> cpuMode{CpuMode::LowCpu};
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

// The engine's settings mirror and its requests: every setter may be called
// from any thread (in practice the host's parameter thread, the editor's
// thread, and the audio thread for MIDI and for the Setup/Size tables).
//
// A setter only stores the value in a relaxed atomic; the cheap ones (motor
// settings, gains, ray gains, filter frequencies) then raise a block-start
// flag (a release operation after the store). Nothing here touches DSP
// state. Heavy values (geometry, Setup, room, CPU mode) are only stored:
// whoever changes them requests the update items they need with
// requestUpdate(), and those run behind the fade. The audio thread takes
// each flag with an atomic read-and-clear (acquire) before reading the values
// it guards, so a change that arrives during the work raises the flag again
// and is never lost. Non-finite values are ignored: they would poison every
// coefficient and smoother they reach.
class EngineControls
{
  public:
    EngineControls() noexcept;
    EngineControls(const EngineControls&) = delete;
    EngineControls& operator=(const EngineControls&) = delete;

    // ---- Host state ----

    // Host sample rate. Only finite rates from 1 kHz to 1 MHz are accepted;
    // otherwise the last valid rate stays (44100 at start). It takes effect
    // at the next suspend preparation or full reset.
    void setHostRate(double hz) noexcept;
    double hostRateSetting() const noexcept { return hostRateSetting_.load(kRelaxed); }
    // Start an update fade with the suspend preparation.
    void suspend() noexcept;
    // Start an update fade with a full reset, all geometries and the network.
    void resume() noexcept;
    // Raise update flags (UpdateFlag bits); the fade starts at the next block.
    void requestUpdate(std::uint32_t flags) noexcept;
    // The output left its range (audio thread). A full reset behind the fade
    // that also clears every filter history (a finite but huge state would
    // overflow again).
    void requestRecovery() noexcept;

    // ---- Amplifier and equaliser ----

    void setInputGain(double gain) noexcept; // "Input", linear
    void setAmpType(AmpType type) noexcept;
    void setDrive(double gain) noexcept;         // "Drive", linear (10^(dB/20))
    void setPostDriveGain(double gain) noexcept; // "Amp Post-drive Gain", linear
    // Equaliser bands as the parameters state them (dB of the decibel line);
    // the engine applies the 0.75 factor of Bottom and TopShlf itself.
    void setEqBottom(double gainDb) noexcept;
    void setEqLoMid(double gainDb, double q) noexcept;
    void setEqPresence(double gainDb, double q) noexcept;
    void setEqTopShelf(double gainDb) noexcept;
    // "Color" value c (0..1): room colour peak 12·c - 3 dB, shelf -12·c dB.
    void setRoomColour(double c) noexcept;

    // ---- Core mix (smoothed targets unless noted) ----

    void setHornGain(double level) noexcept;    // "Horn Gain" level; the horn path gets 64x this
    void setDrumGain(double level) noexcept;    // "Drum Gain"; also scales the port
    void setHornMicGain(double gain) noexcept;  // "HGain", both horn microphones
    void setDrumMicGain(double gain) noexcept;  // "DGain"
    void setHornMic2Gain(double gain) noexcept; // "Horn Mic2 Gain"
    // Panoramas as normalised positions (0 left, 1 right), equal-power law.
    void setHornMic1Pan(double position) noexcept;
    void setHornMic2Pan(double position) noexcept;
    void setDrumMicPan(double position) noexcept;
    void setDrumToHornGain(double gain) noexcept; // "Drum->Tube feedback"
    void setHornToDrumGain(double gain) noexcept; // "Horn->Drum feedback"
    void setPortToHornGain(double gain) noexcept; // "BR to Tube Mic Gain"
    void setPortToDrumGain(double gain) noexcept; // "BR to Drum Mic Gain"
    // "HHPF": cutoff in Hz, <= 0 for Off. Limited to [20, internal rate / 2]
    // when applied (next block start).
    void setHornHighPass(double hz) noexcept;
    // "DLPF": cutoff in Hz, <= 0 for Off. Limited to [20, internal rate / 2].
    void setDrumLowPass(double hz) noexcept;
    void setNoiseMix(double gain) noexcept;     // "Amount" motor-noise room send, not smoothed
    void setAmbienceLevel(double wet) noexcept; // "Amount" room level
    void setAmpOnly(bool on) noexcept;          // "Bypass Speakers (Amp Only)"

    // ---- Update-fade settings (stored only, see requestUpdate) ----

    void setCpuMode(CpuMode mode) noexcept; // a change needs a full reset
    void setSetupPosition(int n) noexcept;  // "Setup" position 0..5
    void setRoomSize(double v) noexcept;    // "Early Refl. Room Size" (engine value)
    void setVirtualRoomSize(double v) noexcept;
    void setRoomLrDelay(double v) noexcept;
    void setRoomMainCutoff(double hz) noexcept;
    void setRoomCrossCutoff(double v) noexcept;

    // ---- Motors (applied to all horns or both drums) ----

    void setSlowSpeed(RotorKind kind, double revPerSec) noexcept;
    void setFastSpeed(RotorKind kind, double revPerSec) noexcept;
    void setAccelTime(RotorKind kind, double sec) noexcept;
    void setDecelTime(RotorKind kind, double sec) noexcept;
    // Rotor lever: 1 = slow, 0 = fast (the host "Lever" value v arrives as 1 - v).
    void setLever(double lever) noexcept;
    void setBrake(double brake) noexcept; // >= 0.5 brakes
    // The "Speed" switch moved: the three noise players click.
    void triggerSwitchClick() noexcept;

    // ---- Motor noise ----

    // Rotor noise levels ("Mech", "Drum Sample Volume"): horns and drum.
    void setNoiseLevels(double horn, double drum) noexcept;
    // Level-curve values k of the sample volumes; each player scales them.
    void setNoiseSlowVolume(double k) noexcept;
    void setNoiseFastVolume(double k) noexcept;
    void setNoiseClickVolume(double k) noexcept; // "Decel Sample Volume"
    void setNoiseAccelVolume(double k) noexcept; // stored, no audible effect

    // ---- Horn acoustics (to all three horns) ----

    // Geometry: stored only, applied by the update items requested for it.
    void setHornMic1Angle(double turns) noexcept;
    void setHornMic2Angle(double turns) noexcept;
    void setHornMic1Distance(double metres) noexcept;
    void setHornMic2Distance(double metres) noexcept;
    void setHornOpenBackMode(int mode) noexcept;
    // Cheap: applied at the next block start.
    void setHornRayGain(HornRay ray, double gain) noexcept;
    void setHornAmplitudeFloor(double floor) noexcept; // "Horn Amplitude Clip"

    // ---- Drum acoustics (to both drums) ----

    void setDrumMicAngle(double turns) noexcept;
    void setDrumMicDistance(double metres) noexcept;
    void setDrumRayGain(DrumRay ray, double gain) noexcept;
    void setDrumSplitterFrequency(double hz) noexcept; // drum microphone only

    // ---- Acoustics of a rotor kind (all horns or both drums) ----

    // Geometry: stored only, applied by the update items requested for it.
    void setAmRadius(RotorKind kind, double metres) noexcept;
    void setAttenuation(RotorKind kind, double exponent) noexcept;
    void setAttenuationDistance(RotorKind kind, double metres) noexcept;
    void setAttenuationDecayExp(RotorKind kind, double k) noexcept;
    void setFlip(RotorKind kind, double sign) noexcept; // +1 normal, -1 flipped
    // Cheap: applied at the next block start.
    void setFmRadius(RotorKind kind, double metres) noexcept;
    void setReflectionCoeff(RotorKind kind, double r) noexcept;
    void setReflectionLpf(RotorKind kind, double octaves) noexcept;
    void setStaticCutoff(RotorKind kind, double hz) noexcept;
    // "Horn Filter Saturation": the engine's pre-horn banks and the horns;
    // "Drum Filter Saturation": the drums' body sections and the port
    // resonance.
    void setFilterSaturation(RotorKind kind, double amount) noexcept;

    // ---- Indicators ----

    // MIDI controller 1 lit the modulation indicator; it decays over 500 ms.
    void lightModIndicator() noexcept;
    float modIndicator() const noexcept { return modIndicatorOut_.load(kRelaxed); }
    // Rotor phases of horn microphone 1 and the drum microphone, as of the
    // last block (turns, 0..1), for the editor's markers.
    double hornPhase() const noexcept { return hornPhaseOut_.load(kRelaxed); }
    double drumPhase() const noexcept { return drumPhaseOut_.load(kRelaxed); }
    bool ampOnly() const noexcept { return values_.ampOnly.load(kRelaxed); }
    CpuMode cpuMode() const noexcept { return values_.cpuMode.load(kRelaxed); }
    std::uint32_t pendingUpdates() const noexcept { return pending_.load(kRelaxed); }

  protected:
    // ---- The audio thread's side ----

    const ControlValues& values() const noexcept { return values_; }
    // Heavy flags as of now (acquire: the values stored before them are seen).
    std::uint32_t pendingHeavy() const noexcept { return pending_.load(std::memory_order_acquire); }
    // Read-and-clear of update flags; returns those of `flags` that were set.
    std::uint32_t takeHeavy(std::uint32_t flags) noexcept;
    std::uint32_t takeLight(std::uint32_t flags) noexcept;
    // True once after requestRecovery().
    bool takeRecovery() noexcept { return recoverPending_.exchange(false, kRelaxed); }
    // End of a block: what the editor shows. A new light from the MIDI input
    // wins over the decayed indicator value.
    void publishIndicators(double hornPhase, double drumPhase, float modIndicator) noexcept;

    static constexpr auto kRelaxed = std::memory_order_relaxed;

  private:
    void raise(std::uint32_t flags) noexcept;
    void raiseLight(std::uint32_t flags) noexcept;
    ControlValues::Motor& motorOf(RotorKind kind) noexcept;
    ControlValues::Shape& shapeOf(RotorKind kind) noexcept;
    ControlValues::Acoustics& acousticsOf(RotorKind kind) noexcept;

    ControlValues values_;
    std::atomic<std::uint32_t> pending_{0};      // UpdateFlag bits
    std::atomic<std::uint32_t> lightPending_{0}; // LightFlag bits
    std::atomic<double> hostRateSetting_{44100.0};
    std::atomic<float> modIndicatorOut_{0.0f};
    std::atomic<double> hornPhaseOut_{0.0};
    std::atomic<double> drumPhaseOut_{0.0};
    std::atomic<bool> recoverPending_{false};
};
