#include "EngineControls.h"

#include "engine/SampleRate.h"
#include "engine/SetupPresets.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr auto kRelaxed = std::memory_order_relaxed;

// Stores a finite value; a non-finite one is ignored.
bool store(std::atomic<double>& slot, double value) noexcept
{
    if (!std::isfinite(value)) return false;
    slot.store(value, kRelaxed);
    return true;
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
    if (isValidSampleRate(hz)) hostRateSetting_.store(hz, kRelaxed);
}

void EngineControls::suspend() noexcept
{
    raise(kSuspendPending);
}

void EngineControls::resume() noexcept
{
    raise(kResetPending | kAllGeometry | kNetworkPending);
}

void EngineControls::requestUpdate(std::uint32_t flags) noexcept
{
    raise(flags & kAllHeavy);
}

void EngineControls::requestRecovery() noexcept
{
    recoverPending_.store(true, kRelaxed);
    raise(kResetPending);
}

void EngineControls::setInputGain(double gain) noexcept
{
    store(values_.inputGain, gain);
}
void EngineControls::setAmpType(AmpType type) noexcept
{
    values_.ampType.store(type, kRelaxed);
}
void EngineControls::setDrive(double gain) noexcept
{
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

void EngineControls::setHornSlowSpeed(double revPerSec) noexcept
{
    if (store(values_.horn.slowSpeed, revPerSec)) raiseLight(kLightMotor);
}
void EngineControls::setHornFastSpeed(double revPerSec) noexcept
{
    if (store(values_.horn.fastSpeed, revPerSec)) raiseLight(kLightMotor);
}
void EngineControls::setHornAccelTime(double sec) noexcept
{
    if (store(values_.horn.accelTime, sec)) raiseLight(kLightMotor);
}
void EngineControls::setHornDecelTime(double sec) noexcept
{
    if (store(values_.horn.decelTime, sec)) raiseLight(kLightMotor);
}
void EngineControls::setDrumSlowSpeed(double revPerSec) noexcept
{
    if (store(values_.drum.slowSpeed, revPerSec)) raiseLight(kLightMotor);
}
void EngineControls::setDrumFastSpeed(double revPerSec) noexcept
{
    if (store(values_.drum.fastSpeed, revPerSec)) raiseLight(kLightMotor);
}
void EngineControls::setDrumAccelTime(double sec) noexcept
{
    if (store(values_.drum.accelTime, sec)) raiseLight(kLightMotor);
}
void EngineControls::setDrumDecelTime(double sec) noexcept
{
    if (store(values_.drum.decelTime, sec)) raiseLight(kLightMotor);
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
    raiseLight(kLightClick);
}

void EngineControls::setNoiseLevels(double horn, double drum) noexcept
{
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
    if (metres > 0.0) store(values_.hornMic1Distance, metres);
}
void EngineControls::setHornMic2Distance(double metres) noexcept
{
    if (metres > 0.0) store(values_.hornMic2Distance, metres);
}
void EngineControls::setHornAmRadius(double metres) noexcept
{
    if (metres > 0.0) store(values_.hornShape.amRadius, metres);
}
void EngineControls::setHornAttenuation(double exponent) noexcept
{
    store(values_.hornShape.attenuation, exponent);
}
void EngineControls::setHornAttenuationDistance(double metres) noexcept
{
    store(values_.hornShape.attenuationDistance, metres);
}
void EngineControls::setHornAttenuationDecayExp(double k) noexcept
{
    store(values_.hornShape.decayExp, k);
}
void EngineControls::setHornFlip(double sign) noexcept
{
    store(values_.hornShape.flip, sign);
}
void EngineControls::setHornOpenBackMode(int mode) noexcept
{
    values_.hornShape.openBackMode.store(mode, kRelaxed);
}
void EngineControls::setHornFmRadius(double metres) noexcept
{
    if (store(values_.hornAcoustics.fmRadius, metres)) raiseLight(kLightHornAcoustics);
}
void EngineControls::setHornRayGain(HornRay ray, double gain) noexcept
{
    const int i = static_cast<int>(ray);
    if (i < 0 || i >= static_cast<int>(HornRay::kCount)) return;
    if (store(values_.hornRayGains[i], gain)) raiseLight(kLightHornAcoustics);
}
void EngineControls::setHornReflectionCoeff(double r) noexcept
{
    if (store(values_.hornAcoustics.reflectionCoeff, r)) raiseLight(kLightHornAcoustics);
}
void EngineControls::setHornReflectionLpf(double octaves) noexcept
{
    if (store(values_.hornAcoustics.reflectionLpf, octaves)) raiseLight(kLightHornAcoustics);
}
void EngineControls::setHornStaticCutoff(double hz) noexcept
{
    if (store(values_.hornAcoustics.staticCutoff, hz)) raiseLight(kLightHornAcoustics);
}
void EngineControls::setHornAmplitudeFloor(double floor) noexcept
{
    if (store(values_.hornAmplitudeFloor, floor)) raiseLight(kLightHornAcoustics);
}
void EngineControls::setHornFilterSaturation(double amount) noexcept
{
    if (store(values_.hornAcoustics.saturation, amount)) raiseLight(kLightSaturation);
}

void EngineControls::setDrumMicAngle(double turns) noexcept
{
    store(values_.drumMicAngle, turns);
}
void EngineControls::setDrumMicDistance(double metres) noexcept
{
    if (metres > 0.0) store(values_.drumMicDistance, metres);
}
void EngineControls::setDrumAmRadius(double metres) noexcept
{
    if (metres > 0.0) store(values_.drumShape.amRadius, metres);
}
void EngineControls::setDrumAttenuation(double exponent) noexcept
{
    store(values_.drumShape.attenuation, exponent);
}
void EngineControls::setDrumAttenuationDistance(double metres) noexcept
{
    store(values_.drumShape.attenuationDistance, metres);
}
void EngineControls::setDrumAttenuationDecayExp(double k) noexcept
{
    store(values_.drumShape.decayExp, k);
}
void EngineControls::setDrumFlip(double sign) noexcept
{
    store(values_.drumShape.flip, sign);
}
void EngineControls::setDrumFmRadius(double metres) noexcept
{
    if (store(values_.drumAcoustics.fmRadius, metres)) raiseLight(kLightDrumAcoustics);
}
void EngineControls::setDrumRayGain(DrumRay ray, double gain) noexcept
{
    const int i = static_cast<int>(ray);
    if (i < 0 || i >= static_cast<int>(DrumRay::kCount)) return;
    if (store(values_.drumRayGains[i], gain)) raiseLight(kLightDrumAcoustics);
}
void EngineControls::setDrumReflectionCoeff(double r) noexcept
{
    if (store(values_.drumAcoustics.reflectionCoeff, r)) raiseLight(kLightDrumAcoustics);
}
void EngineControls::setDrumReflectionLpf(double octaves) noexcept
{
    if (store(values_.drumAcoustics.reflectionLpf, octaves)) raiseLight(kLightDrumAcoustics);
}
void EngineControls::setDrumStaticCutoff(double hz) noexcept
{
    if (store(values_.drumAcoustics.staticCutoff, hz)) raiseLight(kLightDrumAcoustics);
}
void EngineControls::setDrumSplitterFrequency(double hz) noexcept
{
    if (store(values_.drumSplitterHz, hz)) raiseLight(kLightDrumAcoustics);
}
void EngineControls::setDrumFilterSaturation(double amount) noexcept
{
    if (store(values_.drumAcoustics.saturation, amount)) raiseLight(kLightSaturation);
}

void EngineControls::lightModIndicator() noexcept
{
    modIndicatorOut_.store(1.0f, kRelaxed);
    raiseLight(kLightModIndicator);
}

void EngineControls::publishIndicators(double hornPhase, double drumPhase,
                                       float modIndicator) noexcept
{
    hornPhaseOut_.store(hornPhase, kRelaxed);
    drumPhaseOut_.store(drumPhase, kRelaxed);
    if ((lightPending_.load(kRelaxed) & kLightModIndicator) == 0)
        modIndicatorOut_.store(modIndicator, kRelaxed);
}
