/*
 * Ties the controls, the update fade, the rate set-up and the signal core into one block cycle.
 * beginBlock applies the cheap settings and starts the fade when heavy requests are pending. While
 * the fade reports updating, it also serves one batch of heavy work in kServeOrder. processBlock
 * runs the core under the fade ramp and asks for recovery when the output is not finite; endBlock
 * advances the fade and publishes the motor phases. initialise runs every item at once before any
 * audio.
 */
#include "RotaryEngine.h"

#include "engine/EngineCore.h"

#include <algorithm>

RotaryEngine::RotaryEngine(EngineHost* host) : host_(host), core_(std::make_unique<EngineCore>()) {}

RotaryEngine::~RotaryEngine() = default;

void RotaryEngine::initialise() noexcept
{
    EngineCore& core = *core_;
    // Cheap settings come first, so the targets refreshed next already see them.
    applyLightSettings();
    core.refreshTargets(values());
    // Every item runs here at once, whatever was requested.
    takeHeavy(kAllHeavy);
    applySetup();
    applyAllGeometry();
    // The host rate is taken before configure, so rates and filters are designed for the current
    // setting. The suspend preparation and full reset that follow leave every history cleared.
    rateSetup_.takeHostRate(hostRateSetting());
    rateSetup_.configure(core, values());
    core.updateNetwork();
    rateSetup_.prepareOnSuspend(core, values(), hostRateSetting());
    fullReset();
    // What applySetup raised has been served above.
    takeHeavy(kAllHeavy);
    core.refreshTargets(values());
    fade_.settle();
}

// ---- read-back ----

double RotaryEngine::hostRate() const noexcept
{
    return core_->rates.hostRate();
}
double RotaryEngine::internalRate() const noexcept
{
    return core_->rates.internalRate();
}
int RotaryEngine::factor() const noexcept
{
    return core_->rates.factor();
}
double RotaryEngine::interpGain() const noexcept
{
    return core_->rates.interpGain();
}
const float* RotaryEngine::firTable() const noexcept
{
    return core_->rates.fir();
}
double RotaryEngine::setupGain() const noexcept
{
    return core_->setupGain();
}

// ---- block start and end ----

void RotaryEngine::beginBlock() noexcept
{
    applyLightSettings();
    // Only heavy requests start the fade-out; the cheap ones were already applied above without
    // it.
    fade_.fadeOutFor(pendingUpdates() & kAllHeavy);
    if (fade_.updating()) serveUpdate();
    core_->refreshTargets(values());
}

void RotaryEngine::endBlock() noexcept
{
    fade_.endBlock();
    EngineCore& core = *core_;
    // The editor indicators follow the motor phases of the first horn microphone and the drum
    // microphone.
    publishIndicators(core.horn(HornRole::Mic1).motor().phase(),
                      core.drum(DrumRole::Mic).motor().phase(), core.modIndicator());
}

void RotaryEngine::applyLightSettings() noexcept
{
    const std::uint32_t light = takeLight(kLightAll);
    if (light == 0) return;
    EngineCore& core = *core_;
    const ControlValues& s = values();
    if (light & kLightEq) core.applyEq(s);
    if (light & kLightFilter) core.applyFilters(s);
    if (light & kLightMotor) core.applyMotors(s);
    if (light & kLightHornAcoustics) core.applyHornAcoustics(s);
    if (light & kLightDrumAcoustics) core.applyDrumAcoustics(s);
    if (light & kLightSaturation) core.applySaturation(s);
    if (light & kLightNoise) core.applyNoise(s);
    if (light & kLightClick) core.triggerClicks();
    if (light & kLightModIndicator) core.lightModIndicator();
}

// ---- update work ----

void RotaryEngine::serveUpdate() noexcept
{
    // When nothing heavy is left to serve, the update finishes.
    const std::uint32_t next = nextServedFlags(pendingHeavy());
    if (next == 0)
    {
        fade_.finishUpdate();
        return;
    }
    // Flags are taken before the work runs, so a request raised while serving (applySetup raises
    // geometry) stays pending for a later block. The work itself runs in kServeOrder, not in bit
    // order.
    const std::uint32_t taken = takeHeavy(next);
    for (const ServeRow& row : kServeOrder)
        if (taken & row.flag) serve(row.work);
}

void RotaryEngine::serve(UpdateWork work) noexcept
{
    EngineCore& core = *core_;
    const ControlValues& s = values();
    switch (work)
    {
    case UpdateWork::SuspendPreparation:
        rateSetup_.prepareOnSuspend(core, s, hostRateSetting());
        break;
    case UpdateWork::FullReset:
        resetUpdate();
        break;
    case UpdateWork::Setup:
        applySetup();
        break;
    case UpdateWork::Room:
        core.setUpRoom(s);
        break;
    case UpdateWork::HornMic1Geometry:
        core.applyHornGeometry(HornRole::Mic1, s);
        break;
    case UpdateWork::HornMic2Geometry:
        core.applyHornGeometry(HornRole::Mic2, s);
        break;
    case UpdateWork::HornSourceGeometry:
        core.applyHornGeometry(HornRole::Source, s);
        break;
    case UpdateWork::DrumMicGeometry:
        core.applyDrumGeometry(DrumRole::Mic, s);
        break;
    case UpdateWork::DrumSourceGeometry:
        core.applyDrumGeometry(DrumRole::Source, s);
        break;
    case UpdateWork::Rates:
        rateSetup_.configure(core, s);
        break;
    case UpdateWork::Network:
        core.updateNetwork();
        break;
    }
}

// The reset brings everything up to date in one block, so the fade-in
// starts right after it.
void RotaryEngine::resetUpdate() noexcept
{
    // A suspend that arrives meanwhile keeps its flag: its preparation
    // still has to run.
    constexpr std::uint32_t kResetCovers = kAllHeavy & ~kSuspendPending;
    // The reset covers every heavy item except the suspend preparation, so those flags are dropped
    // up front.
    takeHeavy(kResetCovers);
    fullReset();
    applySetup();
    core_->setUpRoom(values());
    // Clear what applySetup raised (the geometry below covers it), so a
    // resume fades once, not twice. A change arriving after this point
    // keeps its flag and gets its own update.
    takeHeavy(kResetCovers);
    applyAllGeometry();
    core_->updateNetwork();
    fade_.finishUpdate();
}

void RotaryEngine::applySetup() noexcept
{
    const int n = values().setupPosition.load(kRelaxed);
    // An out-of-range position is clamped: −1 picks preset 0, and kSetupPositions picks the last
    // preset.
    const SetupPreset& preset = kSetupPresets[std::clamp(n, 0, kSetupPositions - 1)];
    // Without a host only the levels change; the host's settings writes can raise further update
    // requests.
    if (host_ != nullptr) host_->applySetupSettings(preset);
    core_->applySetupLevels(preset);
}

void RotaryEngine::applyAllGeometry() noexcept
{
    for (HornRole role : kHornRoles)
        core_->applyHornGeometry(role, values());
    for (DrumRole role : kDrumRoles)
        core_->applyDrumGeometry(role, values());
}

void RotaryEngine::fullReset() noexcept
{
    EngineCore& core = *core_;
    rateSetup_.takeHostRate(hostRateSetting());
    core.rates.restartCounter();
    rateSetup_.configure(core, values());

    const double host = core.rates.hostRate();
    // The core and the fade take the host rate as the rate converter holds it after configure.
    core.setHostRate(host);
    fade_.setHostRate(host);

    core.refreshTargets(values());
    core.snapToTargets();
    // After an overflow nothing of the old state may survive.
    if (takeRecovery()) core.clearFilterHistories(HistoryClear::All);

    core.cross.clearRings();
    // The room shape is applied before the room is reset, so the reset starts from the new shape.
    core.applyRoomShape(values());
    core.room.resetRoom();
    core.rates.clear();
    // The host hears of the reset last, after the engine state has been rebuilt.
    if (host_ != nullptr) host_->onFullReset();
}

// ---- frames ----

void RotaryEngine::processBlock(std::span<const double> inL, std::span<const double> inR,
                                std::span<EngineFrame> out) noexcept
{
    FadeRamp ramp = fade_.ramp();
    const bool finite = core_->process(inL, inR, out, ramp);
    // The ramp level the core advanced over the block is kept, so the next block continues from
    // it.
    fade_.setLevel(ramp.level);
    // Something overflowed: rebuild the engine behind the fade.
    if (!finite) requestRecovery();
}

EngineFrame RotaryEngine::processFrame(double inL, double inR) noexcept
{
    EngineFrame y;
    // Spans of one over the locals, so a single frame runs exactly the block code.
    processBlock({&inL, 1}, {&inR, 1}, {&y, 1});
    return y;
}
