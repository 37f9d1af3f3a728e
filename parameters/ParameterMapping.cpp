#include "parameters/ParameterMapping.h"

#include "parameters/RoomSizeTable.h"
#include "parameters/ValueCurves.h"

#include <algorithm>
#include <cmath>

namespace param
{
namespace
{

inline double single(double x) noexcept
{
    return static_cast<double>(static_cast<float>(x));
}

bool inIndexSpace(int index) noexcept
{
    return index >= 0 && index < kNumIndices;
}

// Trims against the level curve; the display texts add the Input and
// Amount trims back, so that the centre of each reads 0 dB.
constexpr double kInputTrim = 0.70794578438;     // -3 dB
constexpr double kAmbienceTrim = 0.0316227766;   // -30 dB
constexpr double kNoiseSendScale = 0.25;         // motor noise into the room
constexpr double kMechNoiseScale = 0.25;         // Mech level to noise factor
constexpr double kDrumNoiseTrim = 7.96214341106; // +18 dB for the drum recording
constexpr double kMinMic2DistanceM = 0.3;        // mic 2 never touches the horn
constexpr int kMidiChannelSettings = 18;         // off, channels 1..16, every channel

// A single-precision trunc(v * n) with the result kept inside 0..n.
int truncatedSteps(float v, int n) noexcept
{
    const float x = v * static_cast<float>(n);
    if (!(x >= 1.0f)) return 0;
    return std::min(static_cast<int>(x), n);
}

// e^(2.966 v) * 53.33 - 34.94 spans about 20 Hz (v = 0.01) to 1 kHz (v = 1);
// below v = 0.01 the filter is off.
double hornHighPassHz(float v) noexcept
{
    if (static_cast<double>(v) < 0.01) return 0.0;
    return std::exp(2.966 * v) * 53.33 - 34.94;
}

// The drum low-pass is off at the top of its range.
double drumLowPassHz(float v) noexcept
{
    return v == 1.0f ? 0.0 : curve::frequencyHz(v);
}

// 0.0008 .. 0.32: the amount by which the saturating filters bend.
double filterSaturation(float v) noexcept
{
    return single(std::pow(400.0, static_cast<double>(v)) * 0.0008);
}

} // namespace

float hornAmplitudeClipFor(float hDistance) noexcept
{
    return (std::sqrt(hDistance) - 0.5f) * 0.2f + 0.795879f;
}

ParameterMapping::ParameterMapping(ParameterHost& host, RotaryEngine* engine)
    : host_(host), engine_(engine)
{
}

float ParameterMapping::getParameter(int index) const noexcept
{
    if (!isStored(index)) return 0.0f;
    return values_[static_cast<std::size_t>(index)].load();
}

void ParameterMapping::setParameter(int index, float value)
{
    if (!std::isfinite(value)) return;
    if (!inIndexSpace(index))
    {
        host_.notifyEditor(index, value);
        return;
    }
    const float v = std::clamp(value, 0.0f, 1.0f);
    if (isStored(index))
    {
        const float old = values_[static_cast<std::size_t>(index)].exchange(v);
        if (index < kNumHostParams)
            applyHostParameter(index, v, old);
        else
            applyInternalSetting(index, v);
    }
    runCommonTail(index, v);
}

void ParameterMapping::runCommonTail(int index, float v)
{
    if (index < kNumHostParams)
    {
        if (isGlobal(index)) host_.storeInAllPresets(index, v);
        if (!host_.isLoadingPreset()) host_.storeInCurrentPreset(index, v);
    }
    host_.notifyEditor(index, v);
}

void ParameterMapping::applyInitialValues()
{
    for (int i = 0; i < 4; ++i)
        setParameter(kReserved31 + i, kReservedInitial[i]);
    for (const Assignment& a : internalDefaults())
        setParameter(a.index, a.value);
}

void ParameterMapping::applySize(int size)
{
    const RoomSizePreset& preset = roomSizePreset(size);
    host_.automate(kEarlyReflRoomSize, preset.roomSize);
    host_.automate(kEarlyReflVirtualRoomSize, preset.virtualRoomSize);
}

void ParameterMapping::applySetupSettings(const SetupPreset& preset) noexcept
{
    host_.automate(kBypassSpeakers, preset.ampOnly);
    host_.automate(kHornMic1Angle, preset.hornMic1Angle);
    host_.automate(kHornMic2Angle, preset.hornMic2Angle);
    host_.automate(kHornMic2Distance, preset.hornMic2Distance);
    host_.automate(kHornMic2Gain, preset.hornMic2Gain);
    host_.automate(kHornGain, preset.hornGain);
    host_.automate(kHornMic1Panorama, preset.hornMic1Pan);
    host_.automate(kHornMic2Panorama, preset.hornMic2Pan);
}

void ParameterMapping::onFullReset() noexcept
{
    lastLever_ = -1.0f;
    host_.automate(kHornAmplitudeClip, hornAmplitudeClipFor(getParameter(kHDistance)));
}

void ParameterMapping::applyHostParameter(int index, float v, float old)
{
    EngineSettings& s = settings_;
    switch (index)
    {
    case kBypass:
        s.bypassTarget = curve::switchOn(v) ? 1.0 : 0.0;
        return;
    case kCPUmode:
    {
        const int mode = curve::steppedPosition(v, 2);
        s.cpuMode = mode;
        if (appliedCpuMode_.exchange(mode) == mode || !engine_) return;
        engine_->setCpuMode(mode);
        engine_->requestUpdate(kResetPending);
        return;
    }
    case kLever:
        applyLever(v);
        return;
    case kSpeed:
        // The switch only clicks the motor-noise players; speeds follow Lever.
        if (curve::switchOn(v) != curve::switchOn(old) && engine_) engine_->triggerSwitchClick();
        return;
    case kStop:
        if (curve::switchOn(v) != curve::switchOn(old) && engine_)
            engine_->setBrake(curve::switchOn(v) ? 1.0 : 0.0);
        return;
    case kMech:
        s.mechGain = curve::level(v);
        break;
    case kBottom:
        s.bottomDb = curve::decibels(v);
        break;
    case kLoMid:
    case kPresence:
    {
        // A cut is made broader than a boost.
        const double gainDb = curve::decibels(v);
        const double q = gainDb <= 0.0 ? 1.0 : 0.7;
        (index == kLoMid ? s.loMidDb : s.presenceDb) = gainDb;
        (index == kLoMid ? s.loMidQ : s.presenceQ) = q;
        break;
    }
    case kTopShlf:
        s.topShelfDb = curve::decibels(v);
        break;
    case kSetup:
    {
        const int position = curve::steppedPosition(v, kSetupPositions);
        if (appliedSetup_.exchange(position) == position || !engine_) return;
        // The update machine rewrites the internal settings behind the fade.
        engine_->setSetupPosition(position);
        engine_->requestUpdate(kSetupPending | kNetworkPending);
        return;
    }
    case kInput:
        s.inputGain = curve::level(v) * kInputTrim;
        break;
    case kType:
        s.ampType = curve::steppedPosition(v, 3);
        break;
    case kDrive:
    {
        const float driveDb = v * 40.0f - 20.0f; // -20..+20 dB
        const double gain = std::pow(10.0, driveDb * 0.05);
        s.driveDb = driveDb;
        s.driveGain = gain;
        s.inverseDriveGain = 1.0 / gain;
        break;
    }
    case kSize:
    {
        const int size = curve::steppedPosition(v, kNumRoomSizes) + 1;
        s.roomSize = size;
        if (appliedSize_.exchange(size) != size) applySize(size);
        return;
    }
    case kColor:
        // Tilts the room: more presence and less low end as Color rises.
        s.colourPeakDb = 12.0 * v - 3.0;
        s.colourShelfDb = -12.0 * v;
        break;
    case kAmount:
        s.ambienceLevel = curve::level(v) * kAmbienceTrim;
        s.noiseSend = single(curve::level(v * 0.5f) * kNoiseSendScale);
        break;
    case kHSlowSpd:
        s.hornSlowRps = curve::speedRevPerSec(v);
        break;
    case kHFastSpd:
        s.hornFastRps = curve::speedRevPerSec(v);
        break;
    case kHAccel:
        s.hornAccelSec = curve::timeSec(v);
        break;
    case kHDecel:
        s.hornDecelSec = curve::timeSec(v);
        break;
    case kHDistance:
        applyHornDistance(v);
        return;
    case kHHPF:
        s.hornHpfHz = hornHighPassHz(v);
        break;
    case kHGain:
        s.hornLevel = curve::level(v);
        break;
    case kDSlowSpd:
        s.drumSlowRps = curve::speedRevPerSec(v);
        break;
    case kDFastSpd:
        s.drumFastRps = curve::speedRevPerSec(v);
        break;
    case kDAccel:
        s.drumAccelSec = curve::timeSec(v);
        break;
    case kDDecel:
        s.drumDecelSec = curve::timeSec(v);
        break;
    case kDDistance:
        applyDrumDistance(v);
        return;
    case kDLPF:
        s.drumLpfHz = drumLowPassHz(v);
        break;
    case kDGain:
        s.drumLevel = curve::level(v);
        break;
    case kMIDIchl:
        s.midiChannel = curve::steppedPosition(v, kMidiChannelSettings);
        return;
    default: // reserved 31..34: stored only
        return;
    }
    pushToEngine(index, v);
}

void ParameterMapping::applyLever(float v)
{
    if (lastLever_.exchange(v) == v) return;
    if (engine_) engine_->setLever(1.0f - v); // the rotors count 1 as slow
    // A lever move releases a full brake; a Stop from 0.5 to below 1 brakes
    // but is not released here.
    if (static_cast<int>(getParameter(kStop)) != 0) host_.automate(kStop, 0.0f);
}

void ParameterMapping::applyHornDistance(float v)
{
    const double d = curve::distanceMetres(v);
    if (d == settings_.hornMicDistanceM) return;
    setParameter(kHornAmplitudeClip, hornAmplitudeClipFor(v));
    settings_.hornMicDistanceM = d;
    settings_.hornMic2DistanceM =
        std::max(kMinMic2DistanceM, (1.0 + settings_.hornMic2DistanceFactor) * d);
    if (!engine_) return;
    engine_->setHornMic1Distance(d);
    engine_->setHornMic2Distance(settings_.hornMic2DistanceM);
    engine_->requestUpdate(updateFlagsFor(kHDistance));
}

void ParameterMapping::applyDrumDistance(float v)
{
    const double d = curve::distanceMetres(v);
    if (drumDistanceSet_.exchange(true) && d == settings_.drumMicDistanceM) return;
    settings_.drumMicDistanceM = d;
    if (!engine_) return;
    engine_->setDrumMicDistance(d);
    engine_->requestUpdate(updateFlagsFor(kDDistance));
}

void ParameterMapping::applyInternalSetting(int index, float v)
{
    EngineSettings& s = settings_;
    switch (index)
    {
    case kHornGain:
        s.hornGain = curve::level(v);
        break;
    case kHornMic1Angle:
        s.hornMic1AngleTurns = v - 0.5;
        break;
    case kHornMic2Angle:
        s.hornMic2AngleTurns = v - 0.5;
        break;
    case kHornMic2Distance:
    {
        // Mic 2 sits -20 %..+20 % off mic 1's distance, never nearer than 0.3 m.
        const double factor = v * 0.4 - 0.2;
        s.hornMic2DistanceFactor = factor;
        s.hornMic2DistanceM = std::max(kMinMic2DistanceM, (1.0 + factor) * s.hornMicDistanceM);
        break;
    }
    case kHornMic2Gain:
        s.hornMic2Gain = curve::level(v);
        break;
    case kHornFmRadius:
        s.hornFmRadiusM = curve::radiusMetres(v);
        break;
    case kHornAttenuation:
        s.hornAttenuation = 2.0 * v;
        break;
    case kHornLpfCutLow:
        s.hornLpfCutLowHz = curve::frequencyHz(v);
        break;
    case kHornLpfCutHigh:
        s.hornLpfCutHighHz = curve::frequencyHz(v);
        break;
    case kHornReflectionCoeff:
        s.hornReflectionCoeff = curve::coefficient(v);
        break;
    case kHornFlip:
        s.hornFlip = v <= 0.5f ? 1.0 : -1.0;
        break;
    case kHornReflectionLpf:
        s.hornReflectionLpfOct = 2.0 * v;
        break;
    case kDrumGain:
        s.drumGain = curve::level(v);
        break;
    case kDrumMic1Angle:
        s.drumMic1AngleTurns = v - 0.5;
        break;
    case kDrumFmRadius:
        s.drumFmRadiusM = curve::radiusMetres(v);
        break;
    case kDrumAttenuation:
        s.drumAttenuation = 2.0 * v;
        break;
    case kDrumReflectionCoeff:
        s.drumReflectionCoeff = curve::coefficient(v);
        break;
    case kHornOpenBackMode:
        s.hornOpenBackMode = truncatedSteps(v, 2);
        break;
    case kAmpPostDriveGain:
        s.postDriveGain = curve::level(v);
        break;
    case kBrToTubeMicGain:
        s.portToHornGain = curve::level(v);
        break;
    case kBrToDrumMicGain:
        s.portToDrumGain = curve::level(v);
        break;
    case kDrumToTubeFeedback:
        s.drumToHornGain = curve::level(v);
        break;
    case kHornToDrumFeedback:
        s.hornToDrumGain = curve::level(v);
        break;
    case kUnusedNetworkValue:
        s.unusedNetworkValue = v * 2.0f;
        break;
    case kDrumFlip:
        s.drumFlip = v <= 0.5f ? 1.0 : -1.0;
        break;
    case kDrumLpfCutLow:
        s.drumLpfCutLowHz = curve::frequencyHz(v);
        break;
    case kDrumLpfCutHigh:
        s.drumLpfCutHighHz = curve::frequencyHz(v);
        break;
    case kDrumReflectionLpf:
        s.drumReflectionLpfOct = 2.0 * v;
        break;
    case kHornAttenuationDistance:
        // 0.1 m .. 10 m.
        s.hornAttenuationDistanceM = single(std::pow(100.0, static_cast<double>(v))) * 0.1;
        break;
    case kDrumAttenuationDistance:
        s.drumAttenuationDistanceM = v * 3.0f;
        break;
    case kHornAttDecayExp:
    case kDrumAttDecayExp:
    {
        // 0.5 .. 2: 1.38629 = ln 4.
        const double exponent = 0.5 * std::exp(1.38629 * v);
        (index == kHornAttDecayExp ? s.hornAttDecayExp : s.drumAttDecayExp) = exponent;
        break;
    }
    case kHornAmRadius:
        s.hornAmRadiusM = curve::radiusMetres(v);
        break;
    case kDrumAmRadius:
        s.drumAmRadiusM = curve::radiusMetres(v);
        break;
    case kHornFilterSaturation:
        s.hornFilterSaturation = filterSaturation(v);
        break;
    case kEarlyReflRoomSize:
        s.earlyReflRoomSize = 0.1 * std::exp(3.58352 * v) + 0.4; // 0.5 .. 4 (ln 36)
        break;
    case kEarlyReflVirtualRoomSize:
        s.earlyReflVirtualRoomSize = 0.25 * std::exp(2.77259 * v); // 0.25 .. 4 (ln 16)
        break;
    case kEarlyReflLrDelay:
        s.earlyReflLrDelay = 0.15 * std::exp(2.30259 * v); // 0.15 .. 1.5 (ln 10)
        break;
    case kSlowSampleVolume:
        s.slowSampleGain = curve::level(v);
        break;
    case kFastSampleVolume:
        s.fastSampleGain = curve::level(v);
        break;
    case kAccelSampleVolume:
        s.accelSampleGain = curve::level(v);
        break;
    case kDecelSampleVolume:
        s.decelSampleGain = curve::level(v);
        break;
    case kEarlyReflMainCutoff:
        s.earlyReflMainCutoffHz = curve::frequencyHz(v);
        break;
    case kEarlyReflXCutoff:
        s.earlyReflCrossCutoff = v;
        break;
    case kDrumFilterSaturation:
        s.drumFilterSaturation = filterSaturation(v);
        break;
    case kDrumStaticFilterCutoff:
        s.drumStaticCutoffHz = curve::frequencyHz(v);
        break;
    case kHornStaticFilterCutoff:
        s.hornStaticCutoffHz = curve::frequencyHz(v);
        break;
    case kDrumSampleVolume:
        s.drumSampleGain = curve::level(v);
        s.drumNoiseVolume = s.drumSampleGain * kDrumNoiseTrim;
        break;
    case kDrumSplitterFrequency:
        s.drumSplitterHz = single(50.0 * std::pow(10.0, static_cast<double>(v))); // 50..500 Hz
        break;
    case kDrumLpStaticGain:
        s.drumLpStaticGain = curve::level(v);
        break;
    case kBypassSpeakers:
        s.ampOnly = curve::switchOn(v) ? 1 : 0;
        break;
    case kHornAmplitudeClip:
        s.hornAmplitudeClip = curve::coefficient(v);
        break;
    default: // panoramas and ray gains take v itself; 109 is stored only
        break;
    }
    pushToEngine(index, v);
    if (engine_ && updateFlagsFor(index) != 0) engine_->requestUpdate(updateFlagsFor(index));
}

std::uint32_t ParameterMapping::updateFlagsFor(int index) noexcept
{
    constexpr std::uint32_t g1 = kGeometryMic1, g2 = kGeometryMic2, gh = kGeometryHornSource,
                            gd = kGeometryDrumMic, gs = kGeometryDrumSource, n = kNetworkPending,
                            r = kRoomPending;
    switch (index)
    {
    case kCPUmode:
        return kResetPending;
    case kSetup:
        return kSetupPending | n;
    case kHDistance:
        return g1 | g2 | gs | gh | n;
    case kDDistance:
        return gd | gs | gh | n;
    case kHornMic1Angle:
        return g1 | gs | gh | n;
    case kHornMic2Angle:
        return g2 | gs | gh | n;
    case kHornMic2Distance:
        return g1 | g2 | gs | gh | n;
    case kHornFmRadius:
    case kDrumFmRadius:
    case kDrumToTubeFeedback:
    case kHornToDrumFeedback:
    case kUnusedNetworkValue:
        return n;
    case kHornAttenuation:
    case kHornFlip:
    case kHornAttenuationDistance:
    case kHornAttDecayExp:
    case kHornAmRadius:
        return g1 | g2 | gh | n;
    case kDrumMic1Angle:
    case kDrumAttenuationDistance:
        return gd | gs | gh | n;
    case kDrumAttenuation:
    case kDrumFlip:
    case kDrumAttDecayExp:
    case kDrumAmRadius:
        return gd | gs | n;
    case kHornOpenBackMode:
        return g1 | g2 | gh;
    case kEarlyReflRoomSize:
    case kEarlyReflVirtualRoomSize:
    case kEarlyReflLrDelay:
    case kEarlyReflMainCutoff:
    case kEarlyReflXCutoff:
        return r;
    default:
        return 0;
    }
}

// Every engine setter call of a continuous parameter lives here; the
// edge-triggered ones (Lever, Speed, Stop, CPUmode, Setup, distances) are
// made where their change is detected.
void ParameterMapping::pushToEngine(int index, float v)
{
    if (!engine_) return;
    RotaryEngine& e = *engine_;
    const EngineSettings& s = settings_;
    switch (index)
    {
    case kMech:
    case kDrumSampleVolume:
    {
        const double noiseFactor = kMechNoiseScale * s.mechGain;
        e.setNoiseLevels(2.0 * noiseFactor, 2.0 * s.drumNoiseVolume * noiseFactor);
        break;
    }
    case kBottom:
        e.setEqBottom(s.bottomDb);
        break;
    case kLoMid:
        e.setEqLoMid(s.loMidDb, s.loMidQ);
        break;
    case kPresence:
        e.setEqPresence(s.presenceDb, s.presenceQ);
        break;
    case kTopShlf:
        e.setEqTopShelf(s.topShelfDb);
        break;
    case kColor:
        e.setRoomColour(v);
        break;
    case kInput:
        e.setInputGain(s.inputGain);
        break;
    case kType:
        e.setAmpType(s.ampType);
        break;
    case kDrive:
        e.setDrive(s.driveGain);
        break;
    case kAmount:
        e.setAmbienceLevel(s.ambienceLevel);
        e.setNoiseMix(s.noiseSend);
        break;
    case kHSlowSpd:
        e.setHornSlowSpeed(s.hornSlowRps);
        break;
    case kHFastSpd:
        e.setHornFastSpeed(s.hornFastRps);
        break;
    case kHAccel:
        e.setHornAccelTime(s.hornAccelSec);
        break;
    case kHDecel:
        e.setHornDecelTime(s.hornDecelSec);
        break;
    case kHHPF:
        e.setHornHighPass(s.hornHpfHz);
        break;
    case kHGain:
        e.setHornMicGain(s.hornLevel);
        break;
    case kDSlowSpd:
        e.setDrumSlowSpeed(s.drumSlowRps);
        break;
    case kDFastSpd:
        e.setDrumFastSpeed(s.drumFastRps);
        break;
    case kDAccel:
        e.setDrumAccelTime(s.drumAccelSec);
        break;
    case kDDecel:
        e.setDrumDecelTime(s.drumDecelSec);
        break;
    case kDLPF:
        e.setDrumLowPass(s.drumLpfHz);
        break;
    case kDGain:
        e.setDrumMicGain(s.drumLevel);
        break;
    case kHornGain:
        e.setHornGain(s.hornGain);
        break;
    case kHornMic1Angle:
        e.setHornMic1Angle(s.hornMic1AngleTurns);
        break;
    case kHornMic1Panorama:
        e.setHornMic1Pan(v);
        break;
    case kHornMic2Angle:
        e.setHornMic2Angle(s.hornMic2AngleTurns);
        break;
    case kHornMic2Distance:
        e.setHornMic2Distance(s.hornMic2DistanceM);
        break;
    case kHornMic2Panorama:
        e.setHornMic2Pan(v);
        break;
    case kHornMic2Gain:
        e.setHornMic2Gain(s.hornMic2Gain);
        break;
    case kHornFmRadius:
        e.setHornFmRadius(s.hornFmRadiusM);
        break;
    case kHornAttenuation:
        e.setHornAttenuation(s.hornAttenuation);
        break;
    case kHornRay1Front:
    case kHornRay2BackSides:
    case kHornRay3BackRight:
    case kHornRay4BackLeft:
    case kHornRay5Lbr:
    case kHornRay6Rbl:
    case kHornRays7to10Misc:
        e.setHornRayGain(static_cast<HornRay>(index - kHornRay1Front), v);
        break;
    case kHornZAxisRays:
        e.setHornRayGain(HornRay::ZAxis, v);
        break;
    case kHornStaticRay:
        e.setHornRayGain(HornRay::Static, v);
        break;
    case kHornLpfCutLow:
    case kHornLpfCutHigh:
        e.setHornLpfCuts(s.hornLpfCutLowHz, s.hornLpfCutHighHz);
        break;
    case kHornReflectionCoeff:
        e.setHornReflectionCoeff(s.hornReflectionCoeff);
        break;
    case kHornFlip:
        e.setHornFlip(s.hornFlip);
        break;
    case kHornReflectionLpf:
        e.setHornReflectionLpf(s.hornReflectionLpfOct);
        break;
    case kDrumGain:
        e.setDrumGain(s.drumGain);
        break;
    case kDrumMic1Angle:
        e.setDrumMicAngle(s.drumMic1AngleTurns);
        break;
    case kDrumMic1Pan:
        e.setDrumMicPan(v);
        break;
    case kDrumFmRadius:
        e.setDrumFmRadius(s.drumFmRadiusM);
        break;
    case kDrumAttenuation:
        e.setDrumAttenuation(s.drumAttenuation);
        break;
    case kDrumReflectionCoeff:
        e.setDrumReflectionCoeff(s.drumReflectionCoeff);
        break;
    case kHornOpenBackMode:
        e.setHornOpenBackMode(s.hornOpenBackMode);
        break;
    case kAmpPostDriveGain:
        e.setPostDriveGain(s.postDriveGain);
        break;
    case kBrToTubeMicGain:
        e.setPortToHornGain(s.portToHornGain);
        break;
    case kBrToDrumMicGain:
        e.setPortToDrumGain(s.portToDrumGain);
        break;
    case kDrumToTubeFeedback:
        e.setDrumToHornGain(s.drumToHornGain);
        break;
    case kHornToDrumFeedback:
        e.setHornToDrumGain(s.hornToDrumGain);
        break;
    case kDrumFlip:
        e.setDrumFlip(s.drumFlip);
        break;
    case kDrumRay1Front:
        e.setDrumRayGain(DrumRay::Front, v);
        break;
    case kDrumRay2BackSides:
        e.setDrumRayGain(DrumRay::BackSides, v);
        break;
    case kDrumRay3BackLeft:
        e.setDrumRayGain(DrumRay::Ray3, v);
        break;
    case kDrumRay4BackRight:
        e.setDrumRayGain(DrumRay::Ray4, v);
        break;
    case kDrumStaticRay:
        e.setDrumRayGain(DrumRay::Static, v);
        break;
    case kDrumLpStaticGain:
        e.setDrumRayGain(DrumRay::LowStatic, s.drumLpStaticGain);
        break;
    case kDrumLpfCutLow:
    case kDrumLpfCutHigh:
        e.setDrumLpfCuts(s.drumLpfCutLowHz, s.drumLpfCutHighHz);
        break;
    case kDrumReflectionLpf:
        e.setDrumReflectionLpf(s.drumReflectionLpfOct);
        break;
    case kHornAttenuationDistance:
        e.setHornAttenuationDistance(s.hornAttenuationDistanceM);
        break;
    case kDrumAttenuationDistance:
        e.setDrumAttenuationDistance(s.drumAttenuationDistanceM);
        break;
    case kHornAttDecayExp:
        e.setHornAttenuationDecayExp(s.hornAttDecayExp);
        break;
    case kDrumAttDecayExp:
        e.setDrumAttenuationDecayExp(s.drumAttDecayExp);
        break;
    case kHornAmRadius:
        e.setHornAmRadius(s.hornAmRadiusM);
        break;
    case kDrumAmRadius:
        e.setDrumAmRadius(s.drumAmRadiusM);
        break;
    case kHornFilterSaturation:
        e.setHornFilterSaturation(s.hornFilterSaturation);
        break;
    case kEarlyReflRoomSize:
        e.setRoomSize(s.earlyReflRoomSize);
        break;
    case kEarlyReflVirtualRoomSize:
        e.setVirtualRoomSize(s.earlyReflVirtualRoomSize);
        break;
    case kEarlyReflLrDelay:
        e.setRoomLrDelay(s.earlyReflLrDelay);
        break;
    case kSlowSampleVolume:
        e.setNoiseSlowVolume(s.slowSampleGain);
        break;
    case kFastSampleVolume:
        e.setNoiseFastVolume(s.fastSampleGain);
        break;
    case kAccelSampleVolume:
        e.setNoiseAccelVolume(s.accelSampleGain);
        break;
    case kDecelSampleVolume:
        e.setNoiseClickVolume(s.decelSampleGain);
        break;
    case kEarlyReflMainCutoff:
        e.setRoomMainCutoff(s.earlyReflMainCutoffHz);
        break;
    case kEarlyReflXCutoff:
        e.setRoomCrossCutoff(s.earlyReflCrossCutoff);
        break;
    case kDrumFilterSaturation:
        e.setDrumFilterSaturation(s.drumFilterSaturation);
        break;
    case kDrumStaticFilterCutoff:
        e.setDrumStaticCutoff(s.drumStaticCutoffHz);
        break;
    case kHornStaticFilterCutoff:
        e.setHornStaticCutoff(s.hornStaticCutoffHz);
        break;
    case kDrumSplitterFrequency:
        e.setDrumSplitterFrequency(s.drumSplitterHz);
        break;
    case kBypassSpeakers:
        e.setAmpOnly(s.ampOnly != 0);
        break;
    case kHornAmplitudeClip:
        e.setHornAmplitudeFloor(s.hornAmplitudeClip);
        break;
    default: // 79 and 109 reach no setter
        break;
    }
}

} // namespace param
