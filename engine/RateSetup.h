#pragma once

#include "engine/SampleRate.h"

class EngineCore;
struct ControlValues;

// The rates the engine runs at: the host rate as last taken, the internal
// rate and decimation factor the CPU mode picks for it (RateConverter), and
// everything designed from them (rotors, filters, the rotor section's
// coefficients). Audio thread (update work) or construction only.
class RateSetup
{
  public:
    // Takes the host rate the next set-up designs for.
    void takeHostRate(double hz) noexcept { hostRate_ = hz; }

    // After a CPU-mode change or a full reset: rates, then every filter and
    // coefficient redesigned, running state to rest.
    void configure(EngineCore& core, const ControlValues& s) noexcept;
    // Suspend: the host rate taken and the rates chosen (the interpolation
    // gain stays), then every history and ring cleared for a restart.
    void prepareOnSuspend(EngineCore& core, const ControlValues& s, double hostRate) noexcept;

  private:
    void chooseRates(EngineCore& core, const ControlValues& s, bool setInterpGain) noexcept;
    void prepareFilters(EngineCore& core, const ControlValues& s) noexcept;

    double hostRate_ = kFallbackSampleRateHz;
};
