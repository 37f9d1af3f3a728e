#pragma once

#include "engine/EngineControls.h"
#include "engine/EngineFrame.h"
#include "engine/RateSetup.h"
#include "engine/SetupPresets.h"
#include "engine/UpdateFade.h"

#include <cstdint>
#include <memory>
#include <span>

class EngineCore;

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

// The rotary cabinet, as the rest of the program sees it. The parts:
//
//   EngineControls  the settings mirror and the requests (any thread; the
//                   setters are this class's own, inherited)
//   UpdateFade      the fade to the dry signal and the order in which the
//                   heavy update work is served behind it
//   RateSetup       host rate, CPU mode, internal rate and what is designed
//                   from them
//   EngineCore      the signal chain and its per-sample code, with the
//                   CrossPaths between horn, drum and bass-reflex port
//
// This class ties them together: block start (cheap settings, the fade,
// one block of update work), the frames, block end.
//
// Per host block the effect calls beginBlock(), then processBlock() over the
// block's frames (or processFrame() once per frame), then endBlock(); blocks
// of any length (0 included) are fine. These audio-thread operations, and
// the update work they run, allocate nothing, lock nothing and make no
// system call. Channel selection and the bypass blend (which shares
// fadeCoefficient()) belong to the effect.
class RotaryEngine : public EngineControls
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

    // ---- Audio thread ----

    // Start of a block: apply the cheap pending settings, start the fade
    // when heavy work is pending, and while updating serve one block of
    // update work. Call it also for blocks of 0 frames.
    void beginBlock() noexcept;
    // The frames of a block (out.size() of them; the inputs hold at least as
    // many): the update fade and the engine. Non-finite input samples count
    // as 0. A frame whose result is not finite gives the dry input instead
    // and requests a full reset.
    void processBlock(std::span<const double> inL, std::span<const double> inR,
                      std::span<EngineFrame> out) noexcept;
    // One frame, the same as a block of one.
    EngineFrame processFrame(double inL, double inR) noexcept;
    // End of a block: the fade thresholds (fade-out complete, fade-in
    // complete), values for the editor.
    void endBlock() noexcept;

    // Audio-thread read-back (tests and the block processing).
    FadeState fadeState() const noexcept { return fade_.state(); }
    double fade() const noexcept { return fade_.level(); }
    double fadeTarget() const noexcept { return fade_.target(); }
    // The 20 ms coefficient of the fade, which the bypass blend shares.
    double fadeCoefficient() const noexcept { return fade_.coefficient(); }
    double hostRate() const noexcept;
    double internalRate() const noexcept;
    int factor() const noexcept;
    double interpGain() const noexcept;
    // Taps of the rate-conversion filter in use, null when none.
    const float* firTable() const noexcept;
    double setupGain() const noexcept;

  private:
    void applyLightSettings() noexcept;
    void serveUpdate() noexcept;
    void serve(UpdateWork work) noexcept;
    void applySetup() noexcept;
    void applyAllGeometry() noexcept;
    void fullReset() noexcept;
    void resetUpdate() noexcept;

    EngineHost* host_;
    std::unique_ptr<EngineCore> core_;
    UpdateFade fade_;
    RateSetup rateSetup_;
};
