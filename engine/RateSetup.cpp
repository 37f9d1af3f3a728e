/*
 * Derives the rotor rate and decimation factor from the stored host rate and the CPU mode, hands
 * them to every horn and drum rotor, and redesigns the filters for those rates. configure does the
 * full redesign and brings the running state to rest. prepareOnSuspend takes a new host rate,
 * keeps the interpolation gain, and clears every history, ring and bank. hostRate_ must be set by
 * takeHostRate or prepareOnSuspend before either one runs.
 */
#include "RateSetup.h"

#include "engine/EngineControls.h"
#include "engine/EngineCore.h"

namespace
{
constexpr auto kRelaxed = std::memory_order_relaxed;
} // namespace

void RateSetup::chooseRates(EngineCore& core, const ControlValues& s, bool setInterpGain) noexcept
{
    // Only configure lets the rate converter set its interpolation gain; the suspend path passes
    // false.
    core.rates.configure(hostRate_, s.cpuMode.load(kRelaxed), setInterpGain);
    const double r = core.rates.internalRate();
    const int f = core.rates.factor();
    core.forEachHorn([&](HornRotor& h) { h.setRotorRate(r, f); });
    core.forEachDrum([&](DrumRotor& d) { d.setRotorRate(r, f); });
}

void RateSetup::configure(EngineCore& core, const ControlValues& s) noexcept
{
    chooseRates(core, s, true);
    // The reflection low-passes are designed for the rotor rate.
    const double hornLpf = s.hornAcoustics.reflectionLpf.load(kRelaxed);
    const double drumLpf = s.drumAcoustics.reflectionLpf.load(kRelaxed);
    core.forEachHorn([&](HornRotor& h) { h.setReflectionLpf(hornLpf); });
    core.forEachDrum([&](DrumRotor& r) { r.setReflectionLpf(drumLpf); });
    // The reset comes after the redesign, so no running state from the old rate carries into
    // prepareFilters.
    core.resetState();
    prepareFilters(core, s);
}

void RateSetup::prepareOnSuspend(EngineCore& core, const ControlValues& s, double hostRate) noexcept
{
    hostRate_ = hostRate;
    chooseRates(core, s, false);
    core.resetState();
    // With gliding off and snapping on, coefficients jump on restart; prepareFilters later turns
    // gliding back on and snapping off.
    core.eq.setGliding(false);
    core.forEachCoreFilter([](BiquadFilter& f) { f.setSnap(true); });
    core.cross.clearRings();
    core.clearBanks();
    core.amp.clearDcState(HistoryClear::All);
    core.rates.clear();
}

void RateSetup::prepareFilters(EngineCore& core, const ControlValues& s) noexcept
{
    const double host = core.rates.hostRate();
    const double internal = core.rates.internalRate();
    core.eq.setSampleRate(host);
    core.eq.setGliding(true);
    core.rates.prepareOutputFilters();
    core.forEachCoreFilter(
        [&](BiquadFilter& f)
        {
            f.setSampleRate(internal);
            f.setSnap(false);
        });
    core.room.setSampleRate(internal);
    core.reloadBanks();
    core.setInternalRate(internal);
    core.applyFilters(s);
    core.forEachHorn([](HornRotor& h) { h.rebuildFilters(); });
    core.forEachDrum([](DrumRotor& r) { r.rebuildFilters(); });
}
