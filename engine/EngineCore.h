#pragma once

#include "engine/Ambience.h"
#include "engine/Amplifier.h"
#include "engine/BiquadFilter.h"
#include "engine/CoreFilterTables.h"
#include "engine/CrossPaths.h"
#include "engine/DrumRotor.h"
#include "engine/EngineFrame.h"
#include "engine/Equaliser.h"
#include "engine/HistoryClear.h"
#include "engine/HornRotor.h"
#include "engine/MultiFilter.h"
#include "engine/RateConverter.h"
#include "engine/UpdateFade.h"

#include <array>
#include <cstddef>
#include <span>

struct ControlValues;
struct SetupPreset;

// The three horn models: two full ones, one per horn microphone, and the
// simple one whose output feeds the cross paths.
enum class HornRole : int
{
    Mic1,
    Mic2,
    Source,
    kCount
};
inline constexpr std::array<HornRole, 3> kHornRoles{HornRole::Mic1, HornRole::Mic2,
                                                    HornRole::Source};

// The two drum models: the full one at the drum microphone, the simple source.
enum class DrumRole : int
{
    Mic,
    Source,
    kCount
};
inline constexpr std::array<DrumRole, 2> kDrumRoles{DrumRole::Mic, DrumRole::Source};

// The signal chain and everything the audio thread owns: amplifier and
// equaliser at the host rate, then the rotor section (two horn microphones,
// one drum microphone, the cross paths, the room and the motor noise) at the
// internal rate. The settings arrive as ControlValues, read at a block start
// or by the update work; the per-sample code reads only plain members.
//
// Audio thread only (or construction); nothing here allocates after
// construction. The rate set-up (RateSetup) works on the members directly.
class EngineCore
{
  public:
    EngineCore();
    EngineCore(const EngineCore&) = delete;
    EngineCore& operator=(const EngineCore&) = delete;

    HornRotor& horn(HornRole role) noexcept { return horns[static_cast<int>(role)]; }
    DrumRotor& drum(DrumRole role) noexcept { return drums[static_cast<int>(role)]; }
    template <typename F> void forEachHorn(F&& f)
    {
        for (HornRotor& h : horns)
            f(h);
    }
    template <typename F> void forEachDrum(F&& f)
    {
        for (DrumRotor& r : drums)
            f(r);
    }
    // The filters of the rotor section outside the rotors.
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

    // ---- Settings (block start or update work) ----

    void applyEq(const ControlValues& s) noexcept;
    // Microphone high-pass and drum low-pass, for the current internal rate.
    void applyFilters(const ControlValues& s) noexcept;
    void applyMotors(const ControlValues& s) noexcept;
    void applyHornAcoustics(const ControlValues& s) noexcept;
    void applyDrumAcoustics(const ControlValues& s) noexcept;
    void applySaturation(const ControlValues& s) noexcept;
    void applyNoise(const ControlValues& s) noexcept;
    void triggerClicks() noexcept;
    void lightModIndicator() noexcept { running_.modIndicator = 1.0f; }
    // Every block start: amplifier settings and the smoothing targets.
    void refreshTargets(const ControlValues& s) noexcept;
    // The horn level and motor-noise spread of a Setup position.
    void applySetupLevels(const SetupPreset& preset) noexcept;
    void applyHornGeometry(HornRole role, const ControlValues& s) noexcept;
    void applyDrumGeometry(DrumRole role, const ControlValues& s) noexcept;
    // The room's shape settings, then its delay lines rebuilt.
    void setUpRoom(const ControlValues& s) noexcept;
    // The room's shape settings only.
    void applyRoomShape(const ControlValues& s) noexcept;
    // The cross paths' delays and levels from the current rotor geometry.
    void updateNetwork() noexcept;

    // ---- Rates and resets ----

    // Smoothing and indicator coefficients, amplifier rate.
    void setHostRate(double hz) noexcept;
    // Coefficients of the rotor section's own one-poles at the internal rate.
    void setInternalRate(double hz) noexcept;
    // Every smoothed value jumps to its target.
    void snapToTargets() noexcept;
    // Running state to rest, filters to their designs; histories are kept
    // unless not finite.
    void resetState() noexcept;
    void clearFilterHistories(HistoryClear which) noexcept;
    void reloadBanks() noexcept;
    void clearBanks() noexcept;

    // ---- Per sample ----

    // Frames of the block: fade step, mono sum, amplifier, equaliser,
    // decimation, rotors, microphones, room, interpolation, cross-fade to the
    // smoothed dry signal. Non-finite input samples count as 0. A frame whose
    // result is not finite holds the (cleaned) input instead, and the call
    // returns false. The running state lives in locals for the block.
    bool process(std::span<const double> inL, std::span<const double> inR,
                 std::span<EngineFrame> out, FadeRamp& fade) noexcept;

    float modIndicator() const noexcept { return running_.modIndicator; }
    double setupGain() const noexcept { return setupGain_; }

    // ---- The chain (also worked on by the rate set-up) ----

    Amplifier amp;
    Equaliser eq;
    RateConverter rates;
    std::array<HornRotor, static_cast<int>(HornRole::kCount)> horns;
    std::array<DrumRotor, static_cast<int>(DrumRole::kCount)> drums;
    std::array<BiquadFilter, kHornBankASize> bankASources;
    std::array<BiquadFilter, kHornBankBSize> bankBSources;
    std::array<MultiFilter, 3> bankA;
    std::array<MultiFilter, 2> bankB;
    BiquadFilter drumShelf, portFilter, micHpf1, micHpf2;
    Ambience room;
    CrossPaths cross;

  private:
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
        kHpfOn,
        kLpfOn,
        kSpreadA,
        kSpreadB,
        kSmoothedCount
    };

    // State that changes every sample; a block runs on a local copy.
    struct Running
    {
        double hp = 0.0, aPrev = 0.0; // crossover high-pass
        double dryL = 0.0, dryR = 0.0;
        double lpD = 0.0; // drum low-pass
        float modIndicator = 0.0f;
    };

    // The amplifier output as the rotors take it.
    struct RotorInputs
    {
        double drum;       // through the drum's low shelf
        double hornMics;   // crossover high-pass, driver colour for the microphones
        double hornSource; // crossover high-pass, colour heard from outside
    };
    // What the three microphone rotors give in one internal sample.
    struct RotorOutputs
    {
        double horn1, horn2, drum, drumLow;
        double noise1, noise2, noiseDrum; // motor noise
    };
    // Microphone signals (horn 1, horn 2, drum) or their levels.
    struct Mics
    {
        double horn1, horn2, drum;
    };

    EngineFrame frame(Running& s, double fade, double inL, double inR) noexcept;
    EngineFrame rotarySection(Running& s, double a) noexcept;
    RotorInputs splitForRotors(Running& s, double a) noexcept;
    RotorOutputs runRotors(const RotorInputs& in) noexcept;
    void feedCrossPaths(const RotorInputs& in, double a) noexcept;
    Mics addRoom(const Mics& direct, const RotorOutputs& r, const Mics& level) noexcept;
    EngineFrame microphoneFilters(Running& s, const Mics& m) noexcept;

    // Coefficients.
    double smoothCoeff_ = 0.0;
    float modIndicatorCoeff_ = 0.0f;
    double crossoverCoeff_ = 0.0;
    double dryCoeff_ = 0.0;
    double drumLpfCoeff_ = 0.0;

    // Values taken at the block start.
    std::array<double, kSmoothedCount> target_{};
    std::array<double, kSmoothedCount> value_{};
    double noiseMix_ = 0.0;
    bool ampOnly_ = false;
    double setupGain_ = 1.0;
    double pan1_ = -1.0, pan2_ = -1.0, panD_ = -1.0; // positions the pan gains were made from

    Running running_;
};
