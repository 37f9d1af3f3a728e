#pragma once

#include "engine/Amplifier.h"
#include "engine/HistoryClear.h"
#include "engine/RateConverter.h"
#include "engine/SetupPresets.h"

#include <atomic>
#include <cstdint>
#include <memory>

// Update requests. Heavy items are served one per block while the output is
// faded to the dry signal, in this priority: suspend, reset, setup and room,
// the two horn microphones, the three other rotors, rates, network.
enum UpdateFlag : std::uint32_t
{
    kSetupPending = 1u << 0,
    kRoomPending = 1u << 1,
    kGeometryMic1 = 1u << 2,
    kGeometryMic2 = 1u << 3,
    kGeometryHornSource = 1u << 4,
    kGeometryDrumMic = 1u << 5,
    kGeometryDrumSource = 1u << 6,
    kRatesPending = 1u << 7,
    kNetworkPending = 1u << 8,
    kSuspendPending = 1u << 9,
    kResetPending = 1u << 10,

    kAllGeometry = kGeometryMic1 | kGeometryMic2 | kGeometryHornSource | kGeometryDrumMic |
                   kGeometryDrumSource,
    kAllHeavy = (1u << 11) - 1u,
};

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

// What the engine asks of the effect that owns it. Both calls come from the
// audio thread (inside an update item) or from initialise(); neither may block.
class EngineHost
{
  public:
    virtual ~EngineHost() = default;
    // Write the settings of a Setup position through the single parameter
    // door, in this order: "Bypass Speakers (Amp Only)", "Horn Mic1 Angle",
    // "Horn Mic2 Angle", "Horn Mic2 Distance", "Horn Mic2 Gain", "Horn Gain",
    // "Horn Mic1 Panorama", "Horn Mic2 Panorama" (normalised values).
    virtual void applySetupSettings(const SetupPreset& preset) noexcept = 0;
    // Called at the end of every full reset: forget the last applied Lever
    // (so the next one always applies) and re-derive "Horn Amplitude Clip"
    // from "HDistance".
    virtual void onFullReset() noexcept = 0;
};

// The update machine: idle; fading out to the dry signal; serving one update
// item per block at full fade; fading back in.
enum class FadeState
{
    Idle,
    FadingOut,
    Updating,
    FadingIn
};

// One stereo output frame of the engine.
struct EngineFrame
{
    double left;
    double right;
};

// The rotary cabinet: amplifier and equaliser at the host rate, then the
// rotor section (two horn microphones, one drum microphone, the cross paths
// between horn, drum and bass-reflex port, the room and the motor noise) at
// the internal rate, and the update machine that applies expensive changes
// only while the output is faded to the dry signal.
//
// Threads. Setters may be called from any thread (in practice the host's
// parameter thread, the editor's thread, and the audio thread for MIDI and
// for the Setup/Size tables): they only store the value in a relaxed atomic,
// and the cheap ones (motor settings, gains, ray gains, filter frequencies)
// raise a block-start flag (a release operation after the store); nothing a
// setter does touches DSP state. Heavy values (geometry, Setup, room, CPU
// mode) are only stored: whoever changes them requests the update items they
// need with requestUpdate(), and those run behind the fade. The audio thread
// takes each flag with an atomic read-and-clear (acquire) before reading the
// values it guards, so a change that arrives during the work raises the flag
// again and is never lost.
//
// Per host block the effect calls beginBlock(), then processFrame() once per
// frame, then endBlock(); blocks of any length (0 included) are fine. These
// audio-thread operations, and the update items they run, allocate nothing,
// lock nothing and make no system call. Channel selection and the bypass
// blend (which shares fadeCoefficient()) belong to the effect.
class RotaryEngine
{
  public:
    // Construction thread. Sizes every buffer for the largest supported
    // rate. `host` may be null (stand-alone use); it must outlive the engine.
    explicit RotaryEngine(EngineHost* host = nullptr);
    ~RotaryEngine();
    RotaryEngine(const RotaryEngine&) = delete;
    RotaryEngine& operator=(const RotaryEngine&) = delete;

    // Construction thread, once the initial settings are in: runs every
    // update item at once (setup, the five geometries, rates, network,
    // suspend preparation, full reset). The effect then calls suspend(),
    // resume(), suspend(), so the first blocks run a full fade cycle.
    void initialise() noexcept;

    // ---- Host state (any thread) ----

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
    // Audio thread: the output left its range. A full reset behind the fade
    // that also clears every filter history (a finite but huge state would
    // overflow again).
    void requestRecovery() noexcept;

    // ---- Amplifier and equaliser (any thread) ----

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

    // ---- Core mix (any thread; smoothed targets unless noted) ----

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

    // ---- Update-fade settings (any thread; stored only, see requestUpdate) ----

    void setCpuMode(CpuMode mode) noexcept; // a change needs a full reset
    void setSetupPosition(int n) noexcept;  // "Setup" position 0..5
    void setRoomSize(double v) noexcept;    // "Early Refl. Room Size" (engine value)
    void setVirtualRoomSize(double v) noexcept;
    void setRoomLrDelay(double v) noexcept;
    void setRoomMainCutoff(double hz) noexcept;
    void setRoomCrossCutoff(double v) noexcept;

    // ---- Motors (any thread; applied to all horns or both drums) ----

    void setHornSlowSpeed(double revPerSec) noexcept;
    void setHornFastSpeed(double revPerSec) noexcept;
    void setHornAccelTime(double sec) noexcept;
    void setHornDecelTime(double sec) noexcept;
    void setDrumSlowSpeed(double revPerSec) noexcept;
    void setDrumFastSpeed(double revPerSec) noexcept;
    void setDrumAccelTime(double sec) noexcept;
    void setDrumDecelTime(double sec) noexcept;
    // Rotor lever: 1 = slow, 0 = fast (the host "Lever" value v arrives as 1 - v).
    void setLever(double lever) noexcept;
    void setBrake(double brake) noexcept; // >= 0.5 brakes
    // The "Speed" switch moved: the three noise players click.
    void triggerSwitchClick() noexcept;

    // ---- Motor noise (any thread) ----

    // Rotor noise levels ("Mech", "Drum Sample Volume"): horns and drum.
    void setNoiseLevels(double horn, double drum) noexcept;
    // Level-curve values k of the sample volumes; each player scales them.
    void setNoiseSlowVolume(double k) noexcept;
    void setNoiseFastVolume(double k) noexcept;
    void setNoiseClickVolume(double k) noexcept; // "Decel Sample Volume"
    void setNoiseAccelVolume(double k) noexcept; // stored, no audible effect

    // ---- Horn acoustics (any thread; to all three horns) ----

    // Geometry: stored only, applied by the update items requested for it.
    void setHornMic1Angle(double turns) noexcept;
    void setHornMic2Angle(double turns) noexcept;
    void setHornMic1Distance(double metres) noexcept;
    void setHornMic2Distance(double metres) noexcept;
    void setHornAmRadius(double metres) noexcept;
    void setHornAttenuation(double exponent) noexcept;
    void setHornAttenuationDistance(double metres) noexcept;
    void setHornAttenuationDecayExp(double k) noexcept;
    void setHornFlip(double sign) noexcept; // +1 normal, -1 flipped
    void setHornOpenBackMode(int mode) noexcept;
    // Cheap: applied at the next block start.
    void setHornFmRadius(double metres) noexcept;
    void setHornRayGain(HornRay ray, double gain) noexcept;
    void setHornReflectionCoeff(double r) noexcept;
    void setHornReflectionLpf(double octaves) noexcept;
    void setHornStaticCutoff(double hz) noexcept;
    void setHornAmplitudeFloor(double floor) noexcept; // "Horn Amplitude Clip"
    // "Horn Filter Saturation": the engine's pre-horn banks and the horns.
    void setHornFilterSaturation(double amount) noexcept;

    // ---- Drum acoustics (any thread; to both drums) ----

    void setDrumMicAngle(double turns) noexcept;
    void setDrumMicDistance(double metres) noexcept;
    void setDrumAmRadius(double metres) noexcept;
    void setDrumAttenuation(double exponent) noexcept;
    void setDrumAttenuationDistance(double metres) noexcept;
    void setDrumAttenuationDecayExp(double k) noexcept;
    void setDrumFlip(double sign) noexcept;
    void setDrumFmRadius(double metres) noexcept;
    void setDrumRayGain(DrumRay ray, double gain) noexcept;
    void setDrumReflectionCoeff(double r) noexcept;
    void setDrumReflectionLpf(double octaves) noexcept;
    void setDrumStaticCutoff(double hz) noexcept;
    void setDrumSplitterFrequency(double hz) noexcept; // drum microphone only
    // "Drum Filter Saturation": the drums' body sections and the port resonance.
    void setDrumFilterSaturation(double amount) noexcept;

    // ---- Indicators (any thread) ----

    // MIDI controller 1 lit the modulation indicator; it decays over 500 ms.
    void lightModIndicator() noexcept;
    float modIndicator() const noexcept { return modIndicatorOut_.load(kRelaxed); }
    // Rotor phases of horn microphone 1 and the drum microphone, as of the
    // last block (turns, 0..1), for the editor's markers.
    double hornPhase() const noexcept { return hornPhaseOut_.load(kRelaxed); }
    double drumPhase() const noexcept { return drumPhaseOut_.load(kRelaxed); }
    bool ampOnly() const noexcept { return ampOnly_.load(kRelaxed); }
    CpuMode cpuMode() const noexcept { return cpuMode_.load(kRelaxed); }

    // ---- Audio thread ----

    // Start of a block: apply the cheap pending settings, take the fade to
    // state 1 when heavy work is pending, and in state 2 serve one update
    // item. Call it also for blocks of 0 frames.
    void beginBlock() noexcept;
    // One host frame: advance the update fade, then the engine. Non-finite
    // input samples count as 0. A frame whose result is not finite returns
    // the dry input instead and requests a full reset.
    EngineFrame processFrame(double inL, double inR) noexcept;
    // End of a block: the fade thresholds (fade-out complete, fade-in complete).
    void endBlock() noexcept;

    // Audio-thread read-back (tests and the block processing).
    FadeState fadeState() const noexcept { return fadeState_; }
    double fade() const noexcept { return fade_; }
    double fadeTarget() const noexcept { return fadeTarget_; }
    // The 20 ms coefficient of the fade, which the bypass blend shares.
    double fadeCoefficient() const noexcept { return fadeCoeff_; }
    double hostRate() const noexcept;
    double internalRate() const noexcept;
    int factor() const noexcept;
    double interpGain() const noexcept;
    // Taps of the rate-conversion filter in use, null when none.
    const float* firTable() const noexcept;
    double setupGain() const noexcept { return setupGain_; }
    std::uint32_t pendingUpdates() const noexcept { return pending_.load(kRelaxed); }

  private:
    // Operations of the update machine: audio thread (or construction),
    // never concurrently with processFrame.
    void configureRates() noexcept;
    void prepareRatesOnSuspend() noexcept;
    void resetEngine() noexcept;
    void prepareFilters() noexcept;
    void fullReset() noexcept;
    void applySetup(int n) noexcept;
    void updateNetworkGeometry() noexcept;

    static constexpr auto kRelaxed = std::memory_order_relaxed;
    struct Dsp;      // all DSP objects and audio-thread state
    struct Settings; // the atomics the setters write

    void raise(std::uint32_t flags) noexcept;
    std::uint32_t take(std::uint32_t flags) noexcept;
    void raiseLight(std::uint32_t flags) noexcept;
    std::uint32_t takeLight(std::uint32_t flags) noexcept;
    void serveUpdateItem() noexcept;
    void applyLightSettings() noexcept;
    void refreshTargets() noexcept;
    void applyHornGeometry(int which) noexcept;
    void applyDrumGeometry(int which) noexcept;
    void chooseRates(bool setInterpGain) noexcept;
    void prepareCoreFilters() noexcept;
    void applyFilterSettings() noexcept;
    void applyEqSettings() noexcept;
    void applySaturation() noexcept;
    void applyRoomSettings() noexcept;
    void clearFilterHistories(HistoryClear which) noexcept;
    EngineFrame processSample(double inL, double inR) noexcept;
    EngineFrame rotarySection(double a) noexcept;

    EngineHost* host_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Dsp> dsp_;

    // Crosses threads.
    std::atomic<std::uint32_t> pending_{0};      // UpdateFlag bits
    std::atomic<std::uint32_t> lightPending_{0}; // block-start work
    std::atomic<double> hostRateSetting_{44100.0};
    std::atomic<CpuMode> cpuMode_{CpuMode::LowCpu};
    std::atomic<bool> ampOnly_{false};
    std::atomic<float> modIndicatorOut_{0.0f};
    std::atomic<double> hornPhaseOut_{0.0};
    std::atomic<double> drumPhaseOut_{0.0};
    std::atomic<bool> recoverPending_{false};

    // Audio thread only.
    FadeState fadeState_ = FadeState::Idle;
    double fade_ = 0.0;
    double fadeTarget_ = 0.0;
    double fadeCoeff_ = 0.0;
    double setupGain_ = 1.0;
};
