#pragma once

#include "engine/RotaryEngine.h"
#include "parameters/EngineSettings.h"
#include "parameters/ParameterHost.h"
#include "parameters/ParameterRoute.h"
#include "parameters/ParameterTable.h"

#include <array>
#include <cstdint>

namespace param
{

// The single door every setting passes: host automation, editor controls,
// MIDI, preset selection, the constructor and the Setup/Size tables. It keeps
// the normalised values, derives the engine values (mirrored in
// EngineSettings for the display texts), hands them to the engine, and runs
// the common tail through the ParameterHost (preset slots, editor).
//
// It is also the engine's EngineHost: the update machine writes the Setup
// settings and reports its full resets through it.
//
// Runs on whichever thread calls it (host, editor, the audio thread for MIDI
// and the update machine); every value it shares is a relaxed atomic.
class ParameterMapping : public EngineHost
{
  public:
    // `engine` may be null (texts and tests without DSP). Neither the host
    // nor the engine is called during construction, so an owner may hand
    // over members that are constructed later; both must outlive the mapping.
    ParameterMapping(ParameterHost& host, RotaryEngine* engine);

    ParameterMapping(const ParameterMapping&) = delete;
    ParameterMapping& operator=(const ParameterMapping&) = delete;

    // setParameter. For 0..119 the value is limited to 0..1 before it is
    // stored or converted; NaN and infinities are ignored (they must reach
    // neither the engine nor the preset memory). Other indices only reach the
    // editor.
    void setParameter(int index, float value);

    // getParameter: the stored (limited) value, 0 for indices without one.
    float getParameter(int index) const noexcept;

    const EngineSettings& settings() const noexcept { return settings_; }

    // Constructor step: the reserved parameters' initial values, then the
    // internal-defaults sequence, all through the door.
    void applyInitialValues();

    // Room size 1..5 (clamped): rewrites the two room settings through
    // setParameterAutomated. The Size parameter calls it when it moves.
    void applySize(int size);

    // EngineHost (audio thread inside an update item, or construction).
    void applySetupSettings(const SetupPreset& preset) noexcept override;
    void onFullReset() noexcept override;

  private:
    void applyHostParameter(int index, float v, float old);
    void applyInternalSetting(int index, float v);
    void applyLever(float v);
    void applyHornDistance(float v);
    void applyDrumDistance(float v);
    void applyRoute(const ParameterRoute& route, float v);
    void pushNoiseLevels();
    void runCommonTail(int index, float v);

    ParameterHost& host_;
    RotaryEngine* engine_;
    std::array<Relaxed<float>, kNumIndices> values_{};
    EngineSettings settings_{};

    // Remembered values that make some parameters edge-triggered; -1 means
    // nothing applied yet, so the first value always applies.
    Relaxed<float> lastLever_{-1.0f};
    Relaxed<int> appliedCpuMode_{-1};
    Relaxed<int> appliedSetup_{-1};
    Relaxed<int> appliedSize_{-1};
    Relaxed<bool> drumDistanceSet_{false};
};

// "Horn Amplitude Clip" (normalised) as the normalised HDistance implies
// it, in single precision.
float hornAmplitudeClipFor(float hDistance) noexcept;

} // namespace param
