/*
 * Carries settings from the control side to the audio engine: each setter checks its value, stores
 * it in an atomic with relaxed order, and, for settings the engine must reapply, sets a bit in one
 * of two flag words. pending_ holds heavy requests (reset, suspend, geometry, network) and
 * lightPending_ holds cheap-setting groups such as EQ, motor, noise and acoustics. Flags are set
 * with release and taken with acquire, so the side that takes a flag also sees every value stored
 * before it. Indicators flow back the other way through publishIndicators, with the mod indicator
 * held at 1 while its light flag is pending.
 */
#include "EngineControls.h"

#include "engine/SampleRate.h"
#include "engine/SetupPresets.h"

#include <algorithm>
#include <cmath>

namespace
{
// Values can be relaxed because the flag's release/acquire pair orders them.
constexpr auto kRelaxed = std::memory_order_relaxed;

// Stores a finite value; a non-finite one is ignored.
bool store(std::atomic<double>& slot, double value) noexcept
{
    // Returning false lets callers skip raising a flag for a rejected value.
    if (!std::isfinite(value)) return false;
    slot.store(value, kRelaxed);
    return true;
}

// Stores the gain of one ray; false for a ray outside the list or a
// non-finite gain.
template <class Ray, std::size_t Count>
bool storeRayGain(std::array<std::atomic<double>, Count>& gains, Ray ray, double gain) noexcept
{
    const int i = static_cast<int>(ray);
    // Negative values and values at or beyond Ray::kCount are rejected before indexing.
    if (i < 0 || i >= static_cast<int>(Ray::kCount)) return false;
    return store(gains[static_cast<std::size_t>(i)], gain);
}

// The block-start flag of a rotor kind's acoustics.
std::uint32_t acousticsLight(RotorKind kind) noexcept
{
    // Any kind other than Horn selects the drum bit.
    return kind == RotorKind::Horn ? kLightHornAcoustics : kLightDrumAcoustics;
}
} // namespace

EngineControls::EngineControls() noexcept
{
    // The first block start applies every cheap setting.
    lightPending_.store(kLightAll, kRelaxed);
}

// ---- flags ----

void EngineControls::raise(std::uint32_t flags) noexcept
{
    // Release: whoever takes the flag also sees the value stored before it.
    pending_.fetch_or(flags, std::memory_order_release);
}

std::uint32_t EngineControls::takeHeavy(std::uint32_t flags) noexcept
{
    // Clears only the asked bits and returns those that were set: with pending 0b0110, taking
    // 0b0011 returns 0b0010 and leaves 0b0100.
    return pending_.fetch_and(~flags, std::memory_order_acquire) & flags;
}

void EngineControls::raiseLight(std::uint32_t flags) noexcept
{
    lightPending_.fetch_or(flags, std::memory_order_release);
}

std::uint32_t EngineControls::takeLight(std::uint32_t flags) noexcept
{
    return lightPending_.fetch_and(~flags, std::memory_order_acquire) & flags;
}

// ---- host state ----

void EngineControls::setHostRate(double hz) noexcept
{
    // Rates that isValidSampleRate rejects keep the previous setting.
    if (isValidSampleRate(hz)) hostRateSetting_.store(hz, kRelaxed);
}

void EngineControls::suspend() noexcept
{
    raise(kSuspendPending);
}

void EngineControls::resume() noexcept
{
    // Resuming asks for a reset, every geometry update and the network at once.
    raise(kResetPending | kAllGeometry | kNetworkPending);
}

void EngineControls::requestUpdate(std::uint32_t flags) noexcept
{
    // Bits outside kAllHeavy are dropped.
    raise(flags & kAllHeavy);
}

void EngineControls::requestRecovery() noexcept
{
    // Stored before the reset flag is raised, so the release publishes both together.
    recoverPending_.store(true, kRelaxed);
    raise(kResetPending);
}

void EngineControls::setInputGain(double gain) noexcept
{
    // Values stored with no flag are simply stored; nothing is queued for them.
    store(values_.inputGain, gain);
}
void EngineControls::setAmpType(AmpType type) noexcept
{
    values_.ampType.store(type, kRelaxed);
}
void EngineControls::setDrive(double gain) noexcept
{
    // Zero, negative and NaN drives all fail the comparison and leave the old value.
    if (gain > 0.0) store(values_.drive, gain);
}
void EngineControls::setPostDriveGain(double gain) noexcept
{
    store(values_.postDriveGain, gain);
}
void EngineControls::setEqBottom(double gainDb) noexcept
{
    if (store(values_.eqBottomDb, gainDb)) raiseLight(kLightEq);
}
void EngineControls::setEqLoMid(double gainDb, double q) noexcept
{
    // Both values are checked first, so a non-finite one leaves both gain and Q unchanged.
    if (!std::isfinite(gainDb) || !std::isfinite(q)) return;
    values_.eqLoMidDb.store(gainDb, kRelaxed);
    values_.eqLoMidQ.store(q, kRelaxed);
    raiseLight(kLightEq);
}
void EngineControls::setEqPresence(double gainDb, double q) noexcept
{
    if (!std::isfinite(gainDb) || !std::isfinite(q)) return;
    values_.eqPresenceDb.store(gainDb, kRelaxed);
    values_.eqPresenceQ.store(q, kRelaxed);
    raiseLight(kLightEq);
}
void EngineControls::setEqTopShelf(double gainDb) noexcept
{
    if (store(values_.eqTopShelfDb, gainDb)) raiseLight(kLightEq);
}
void EngineControls::setRoomColour(double c) noexcept
{
    if (store(values_.roomColour, c)) raiseLight(kLightEq);
}

void EngineControls::setHornGain(double level) noexcept
{
    store(values_.hornGain, level);
}
void EngineControls::setDrumGain(double level) noexcept
{
    store(values_.drumGain, level);
}
void EngineControls::setHornMicGain(double gain) noexcept
{
    store(values_.hornMicGain, gain);
}
void EngineControls::setDrumMicGain(double gain) noexcept
{
    store(values_.drumMicGain, gain);
}
void EngineControls::setHornMic2Gain(double gain) noexcept
{
    store(values_.hornMic2Gain, gain);
}
void EngineControls::setHornMic1Pan(double position) noexcept
{
    store(values_.hornMic1Pan, position);
}
void EngineControls::setHornMic2Pan(double position) noexcept
{
    store(values_.hornMic2Pan, position);
}
void EngineControls::setDrumMicPan(double position) noexcept
{
    store(values_.drumMicPan, position);
}
void EngineControls::setDrumToHornGain(double gain) noexcept
{
    store(values_.drumToHornGain, gain);
}
void EngineControls::setHornToDrumGain(double gain) noexcept
{
    store(values_.hornToDrumGain, gain);
}
void EngineControls::setPortToHornGain(double gain) noexcept
{
    store(values_.portToHornGain, gain);
}
void EngineControls::setPortToDrumGain(double gain) noexcept
{
    store(values_.portToDrumGain, gain);
}
void EngineControls::setHornHighPass(double hz) noexcept
{
    if (store(values_.hornHighPassHz, hz)) raiseLight(kLightFilter);
}
void EngineControls::setDrumLowPass(double hz) noexcept
{
    if (store(values_.drumLowPassHz, hz)) raiseLight(kLightFilter);
}
void EngineControls::setNoiseMix(double gain) noexcept
{
    store(values_.noiseMix, gain);
}
void EngineControls::setAmbienceLevel(double wet) noexcept
{
    store(values_.ambienceLevel, wet);
}
void EngineControls::setAmpOnly(bool on) noexcept
{
    values_.ampOnly.store(on, kRelaxed);
}

void EngineControls::setCpuMode(CpuMode mode) noexcept
{
    values_.cpuMode.store(mode, kRelaxed);
}
void EngineControls::setSetupPosition(int n) noexcept
{
    // Out-of-range positions are clamped: -3 becomes 0.
    values_.setupPosition.store(std::clamp(n, 0, kSetupPositions - 1), kRelaxed);
}
void EngineControls::setRoomSize(double v) noexcept
{
    store(values_.roomSize, v);
}
void EngineControls::setVirtualRoomSize(double v) noexcept
{
    store(values_.virtualRoomSize, v);
}
void EngineControls::setRoomLrDelay(double v) noexcept
{
    store(values_.roomLrDelay, v);
}
void EngineControls::setRoomMainCutoff(double hz) noexcept
{
    store(values_.roomMainCutoff, hz);
}
void EngineControls::setRoomCrossCutoff(double v) noexcept
{
    store(values_.roomCrossCutoff, v);
}

void EngineControls::setSlowSpeed(RotorKind kind, double revPerSec) noexcept
{
    // Both rotor kinds share the one motor flag.
    if (store(motorOf(kind).slowSpeed, revPerSec)) raiseLight(kLightMotor);
}
void EngineControls::setFastSpeed(RotorKind kind, double revPerSec) noexcept
{
    if (store(motorOf(kind).fastSpeed, revPerSec)) raiseLight(kLightMotor);
}
void EngineControls::setAccelTime(RotorKind kind, double sec) noexcept
{
    if (store(motorOf(kind).accelTime, sec)) raiseLight(kLightMotor);
}
void EngineControls::setDecelTime(RotorKind kind, double sec) noexcept
{
    if (store(motorOf(kind).decelTime, sec)) raiseLight(kLightMotor);
}
void EngineControls::setLever(double lever) noexcept
{
    if (store(values_.lever, lever)) raiseLight(kLightMotor);
}
void EngineControls::setBrake(double brake) noexcept
{
    if (store(values_.brake, brake)) raiseLight(kLightMotor);
}
void EngineControls::triggerSwitchClick() noexcept
{
    // The click carries no value; the flag itself is the request.
    raiseLight(kLightClick);
}

void EngineControls::setNoiseLevels(double horn, double drum) noexcept
{
    // A non-finite level for either rotor leaves both unchanged.
    if (!std::isfinite(horn) || !std::isfinite(drum)) return;
    values_.hornNoiseLevel.store(horn, kRelaxed);
    values_.drumNoiseLevel.store(drum, kRelaxed);
    raiseLight(kLightNoise);
}
void EngineControls::setNoiseSlowVolume(double k) noexcept
{
    if (store(values_.slowVolume, k)) raiseLight(kLightNoise);
}
void EngineControls::setNoiseFastVolume(double k) noexcept
{
    if (store(values_.fastVolume, k)) raiseLight(kLightNoise);
}
void EngineControls::setNoiseClickVolume(double k) noexcept
{
    if (store(values_.clickVolume, k)) raiseLight(kLightNoise);
}
void EngineControls::setNoiseAccelVolume(double k) noexcept
{
    if (store(values_.accelVolume, k)) raiseLight(kLightNoise);
}

void EngineControls::setHornMic1Angle(double turns) noexcept
{
    store(values_.hornMic1Angle, turns);
}
void EngineControls::setHornMic2Angle(double turns) noexcept
{
    store(values_.hornMic2Angle, turns);
}
void EngineControls::setHornMic1Distance(double metres) noexcept
{
    // Distances must be positive; zero, negative and NaN are ignored.
    if (metres > 0.0) store(values_.hornMic1Distance, metres);
}
void EngineControls::setHornMic2Distance(double metres) noexcept
{
    if (metres > 0.0) store(values_.hornMic2Distance, metres);
}
void EngineControls::setHornOpenBackMode(int mode) noexcept
{
    // Stored as given, with no flag.
    values_.hornShape.openBackMode.store(mode, kRelaxed);
}
void EngineControls::setHornRayGain(HornRay ray, double gain) noexcept
{
    // An out-of-range ray or non-finite gain raises nothing.
    if (storeRayGain(values_.hornRayGains, ray, gain)) raiseLight(kLightHornAcoustics);
}
void EngineControls::setHornAmplitudeFloor(double floor) noexcept
{
    if (store(values_.hornAmplitudeFloor, floor)) raiseLight(kLightHornAcoustics);
}

void EngineControls::setDrumMicAngle(double turns) noexcept
{
    store(values_.drumMicAngle, turns);
}
void EngineControls::setDrumMicDistance(double metres) noexcept
{
    if (metres > 0.0) store(values_.drumMicDistance, metres);
}
void EngineControls::setDrumRayGain(DrumRay ray, double gain) noexcept
{
    if (storeRayGain(values_.drumRayGains, ray, gain)) raiseLight(kLightDrumAcoustics);
}
void EngineControls::setDrumSplitterFrequency(double hz) noexcept
{
    if (store(values_.drumSplitterHz, hz)) raiseLight(kLightDrumAcoustics);
}

void EngineControls::setAmRadius(RotorKind kind, double metres) noexcept
{
    // The AM radius must be positive; the other shape values take any finite number.
    if (metres > 0.0) store(shapeOf(kind).amRadius, metres);
}
void EngineControls::setAttenuation(RotorKind kind, double exponent) noexcept
{
    store(shapeOf(kind).attenuation, exponent);
}
void EngineControls::setAttenuationDistance(RotorKind kind, double metres) noexcept
{
    store(shapeOf(kind).attenuationDistance, metres);
}
void EngineControls::setAttenuationDecayExp(RotorKind kind, double k) noexcept
{
    store(shapeOf(kind).decayExp, k);
}
void EngineControls::setFlip(RotorKind kind, double sign) noexcept
{
    store(shapeOf(kind).flip, sign);
}
void EngineControls::setFmRadius(RotorKind kind, double metres) noexcept
{
    // Acoustic settings raise the acoustics flag of their own rotor kind.
    if (store(acousticsOf(kind).fmRadius, metres)) raiseLight(acousticsLight(kind));
}
void EngineControls::setReflectionCoeff(RotorKind kind, double r) noexcept
{
    if (store(acousticsOf(kind).reflectionCoeff, r)) raiseLight(acousticsLight(kind));
}
void EngineControls::setReflectionLpf(RotorKind kind, double octaves) noexcept
{
    if (store(acousticsOf(kind).reflectionLpf, octaves)) raiseLight(acousticsLight(kind));
}
void EngineControls::setStaticCutoff(RotorKind kind, double hz) noexcept
{
    if (store(acousticsOf(kind).staticCutoff, hz)) raiseLight(acousticsLight(kind));
}
void EngineControls::setFilterSaturation(RotorKind kind, double amount) noexcept
{
    // Saturation raises one flag shared by both kinds.
    if (store(acousticsOf(kind).saturation, amount)) raiseLight(kLightSaturation);
}

ControlValues::Motor& EngineControls::motorOf(RotorKind kind) noexcept
{
    // Any kind other than Horn selects the drum settings; the same holds for shapeOf and
    // acousticsOf.
    return kind == RotorKind::Horn ? values_.horn : values_.drum;
}
ControlValues::Shape& EngineControls::shapeOf(RotorKind kind) noexcept
{
    return kind == RotorKind::Horn ? values_.hornShape : values_.drumShape;
}
ControlValues::Acoustics& EngineControls::acousticsOf(RotorKind kind) noexcept
{
    return kind == RotorKind::Horn ? values_.hornAcoustics : values_.drumAcoustics;
}

void EngineControls::lightModIndicator() noexcept
{
    // Lights the indicator and raises its flag; until the engine takes that flag,
    // publishIndicators leaves the 1.0 in place.
    modIndicatorOut_.store(1.0f, kRelaxed);
    raiseLight(kLightModIndicator);
}

void EngineControls::publishIndicators(double hornPhase, double drumPhase,
                                       float modIndicator) noexcept
{
    hornPhaseOut_.store(hornPhase, kRelaxed);
    drumPhaseOut_.store(drumPhase, kRelaxed);
    // A pending light flag means the control side's lit value must not be overwritten yet.
    if ((lightPending_.load(kRelaxed) & kLightModIndicator) == 0)
        modIndicatorOut_.store(modIndicator, kRelaxed);
}
