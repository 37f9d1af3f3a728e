/*
 * Turns each normalised setting into engine values. setParameter clamps and stores the value, then
 * sends it along one of three paths: a ParameterRoute row, the host-parameter switch or the
 * internal-setting switch. Every in-range call ends in runCommonTail, which updates the preset
 * slots and the editor. Derived values are mirrored in settings_ so the texts can read them.
 * Edge-triggered parameters compare against remembered atomics, so a repeated value does nothing,
 * and onFullReset clears the Lever memory. Some paths call setParameter again or hand values to
 * the host's automate, so one change can fan out into several.
 */
#include "parameters/ParameterMapping.h"

#include "parameters/ParameterRoute.h"
#include "parameters/RoomSizeTable.h"
#include "parameters/ValueCurves.h"

#include <algorithm>
#include <cmath>

namespace param
{
namespace
{

// Rounds a double to float precision and back, so a derived value matches what a single-precision
// computation would give.
inline double single(double x) noexcept
{
    return static_cast<double>(static_cast<float>(x));
}

bool inIndexSpace(int index) noexcept
{
    return index >= 0 && index < kNumIndices;
}

// Trim against the level curve; the display texts add it back, so that the
// centre of Amount reads 0 dB.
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
    // For n = 2, v 0.3 gives x 0.6 and so 0, v 0.7 gives 1, and v 1.0 gives x 2, which stays 2.
    // The negated test also sends NaN to 0.
    if (!(x >= 1.0f)) return 0;
    return std::min(static_cast<int>(x), n);
}

} // namespace

// The result rises with the square root of the normalised distance: 0 gives 0.695879, 0.25 gives
// 0.795879 and 1 gives 0.895879.
float hornAmplitudeClipFor(float hDistance) noexcept
{
    return (std::sqrt(hDistance) - 0.5f) * 0.2f + 0.795879f;
}

ParameterMapping::ParameterMapping(ParameterHost& host, RotaryEngine* engine)
    : host_(host), engine_(engine)
{
}

// Unstored indices, including everything outside 0..119, read 0 without touching values_.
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
    // An index in range but without storage, such as 36, skips storing and applying yet still
    // reaches the common tail.
    if (isStored(index))
    {
        // exchange hands back the previous value, so switch-like host parameters can compare the
        // old state with the new one.
        const float old = values_[static_cast<std::size_t>(index)].exchange(v);
        // The route table is checked first, so a routed host parameter never reaches
        // applyHostParameter.
        if (const ParameterRoute* route = routeFor(index))
            applyRoute(*route, v);
        else if (index < kNumHostParams)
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
        // Global host parameters are copied into every slot even while a preset loads. The current
        // slot is written only outside loading, so a load does not write its own values back.
        if (isGlobal(index)) host_.storeInAllPresets(index, v);
        if (!host_.isLoadingPreset()) host_.storeInCurrentPreset(index, v);
    }
    host_.notifyEditor(index, v);
}

void ParameterMapping::applyInitialValues()
{
    // Reserved values go first, then the defaults sequence. Each passes through setParameter, so
    // storage, the engine and the common tail all see it.
    for (int i = 0; i < 4; ++i)
        setParameter(kReserved31 + i, kReservedInitial[i]);
    for (const Assignment& a : internalDefaults())
        setParameter(a.index, a.value);
}

void ParameterMapping::applySize(int size)
{
    const RoomSizePreset& preset = roomSizePreset(size);
    // Sends the preset's two room values out through host automation instead of calling the engine
    // here.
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
    // -1 can never equal a clamped Lever value, so after a reset the next Lever call always
    // reaches the engine.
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
        // exchange returns the mode applied before. When it matches, or there is no engine,
        // nothing more happens, though the new mode stays remembered.
        if (appliedCpuMode_.exchange(mode) == mode || !engine_) return;
        engine_->setCpuMode(mode == 0 ? CpuMode::LowCpu : CpuMode::Brilliant);
        engine_->requestUpdate(updateFlagsFor(kCPUmode));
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
        // Only a change of switch state moves the brake. old is the previously stored value, which
        // is 0 before the first store.
        if (curve::switchOn(v) != curve::switchOn(old) && engine_)
            engine_->setBrake(curve::switchOn(v) ? 1.0 : 0.0);
        return;
    case kMech:
        s.mechGain = curve::level(v);
        pushNoiseLevels();
        return;
    case kLoMid:
    case kPresence:
    {
        // A cut is made broader than a boost.
        const double gainDb = curve::decibels(v);
        // -6 dB gives Q 1.0 and +6 dB gives 0.7; exactly 0 dB counts as a cut.
        const double q = gainDb <= 0.0 ? 1.0 : 0.7;
        (index == kLoMid ? s.loMidDb : s.presenceDb) = gainDb;
        (index == kLoMid ? s.loMidQ : s.presenceQ) = q;
        if (!engine_) return;
        if (index == kLoMid)
            engine_->setEqLoMid(gainDb, q);
        else
            engine_->setEqPresence(gainDb, q);
        return;
    }
    case kSetup:
    {
        const int position = curve::steppedPosition(v, kSetupPositions);
        if (appliedSetup_.exchange(position) == position || !engine_) return;
        // The update machine rewrites the internal settings behind the fade.
        engine_->setSetupPosition(position);
        engine_->requestUpdate(updateFlagsFor(kSetup));
        return;
    }
    case kType:
        s.ampType = curve::steppedPosition(v, 3);
        if (engine_) engine_->setAmpType(static_cast<AmpType>(s.ampType.load()));
        return;
    case kDrive:
    {
        // v 0 gives -20 dB and gain 0.1, v 0.5 gives 0 dB and gain 1, and v 1 gives +20 dB and
        // gain 10. The inverse gain is kept alongside.
        const float driveDb = v * 40.0f - 20.0f; // -20..+20 dB
        const double gain = std::pow(10.0, driveDb * 0.05);
        s.driveDb = driveDb;
        s.driveGain = gain;
        s.inverseDriveGain = 1.0 / gain;
        if (engine_) engine_->setDrive(gain);
        return;
    }
    case kSize:
    {
        // The +1 makes the first position size 1. applySize runs only when the size differs from
        // the last one applied.
        const int size = curve::steppedPosition(v, kNumRoomSizes) + 1;
        s.roomSize = size;
        if (appliedSize_.exchange(size) != size) applySize(size);
        return;
    }
    case kColor:
        // Tilts the room: more presence and less low end as Color rises.
        s.colourPeakDb = 12.0 * v - 3.0;
        s.colourShelfDb = -12.0 * v;
        if (engine_) engine_->setRoomColour(v);
        return;
    case kAmount:
        s.ambienceLevel = curve::level(v) * kAmbienceTrim;
        // The noise send reads the level curve at half the Amount position, then scales it and
        // rounds it to float precision.
        s.noiseSend = single(curve::level(v * 0.5f) * kNoiseSendScale);
        if (!engine_) return;
        engine_->setAmbienceLevel(s.ambienceLevel);
        engine_->setNoiseMix(s.noiseSend);
        return;
    case kHDistance:
        applyHornDistance(v);
        return;
    case kDDistance:
        applyDrumDistance(v);
        return;
    case kMIDIchl:
        // Only stored in settings_; no engine call follows.
        s.midiChannel = curve::steppedPosition(v, kMidiChannelSettings);
        return;
    default: // reserved 31..34: stored only
        return;
    }
}

void ParameterMapping::applyLever(float v)
{
    // exchange returns the previous position. An identical value returns early, so the Stop
    // release below is skipped too.
    if (lastLever_.exchange(v) == v) return;
    if (engine_) engine_->setLever(1.0f - v); // the rotors count 1 as slow
    // A lever move releases a full brake; a Stop from 0.5 to below 1 brakes
    // but is not released here.
    if (static_cast<int>(getParameter(kStop)) != 0) host_.automate(kStop, 0.0f);
}

void ParameterMapping::applyHornDistance(float v)
{
    const double d = curve::distanceMetres(v);
    // The comparison is made on derived metres, so a position that maps to the current distance
    // also skips the clip update.
    if (d == settings_.hornMicDistanceM) return;
    // Goes through setParameter, so the clip is stored, routed to the engine and reported like any
    // other change before the mirror below is updated.
    setParameter(kHornAmplitudeClip, hornAmplitudeClipFor(v));
    settings_.hornMicDistanceM = d;
    // Mic 2 follows with its stored factor. A distance of 1.0 m with factor 0.2 gives 1.2 m; 0.2 m
    // with factor -0.2 gives 0.16 m, which is raised to 0.3 m.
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
    // exchange(true) returns false only on the first call, so the first distance always applies
    // even when it equals the mirror's starting value.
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
    case kHornMic2Distance:
    {
        // Mic 2 sits -20 %..+20 % off mic 1's distance, never nearer than 0.3 m.
        const double factor = v * 0.4 - 0.2;
        // v 0 gives factor -0.2, v 0.5 gives 0 and v 1 gives 0.2. The distance is rebuilt from the
        // horn distance currently mirrored.
        s.hornMic2DistanceFactor = factor;
        s.hornMic2DistanceM = std::max(kMinMic2DistanceM, (1.0 + factor) * s.hornMicDistanceM);
        if (engine_) engine_->setHornMic2Distance(s.hornMic2DistanceM);
        break;
    }
    case kHornLpfCutLow:
    case kHornLpfCutHigh:
        // Shown by the texts; the sound does not use them.
        (index == kHornLpfCutLow ? s.hornLpfCutLowHz : s.hornLpfCutHighHz) = curve::frequencyHz(v);
        break;
    case kDrumLpfCutLow:
    case kDrumLpfCutHigh:
        (index == kDrumLpfCutLow ? s.drumLpfCutLowHz : s.drumLpfCutHighHz) = curve::frequencyHz(v);
        break;
    case kHornOpenBackMode:
        // With n = 2 this yields 0 below 0.5, 1 from 0.5, and 2 only at exactly 1.
        s.hornOpenBackMode = truncatedSteps(v, 2);
        if (engine_) engine_->setHornOpenBackMode(s.hornOpenBackMode);
        break;
    case kDrumSampleVolume:
        s.drumSampleGain = curve::level(v);
        // The drum noise volume follows the drum sample gain; pushNoiseLevels then combines it
        // with Mech.
        s.drumNoiseVolume = s.drumSampleGain * kDrumNoiseTrim;
        pushNoiseLevels();
        break;
    case kBypassSpeakers:
        s.ampOnly = curve::switchOn(v) ? 1 : 0;
        if (engine_) engine_->setAmpOnly(s.ampOnly != 0);
        break;
    default: // 109 is stored only
        break;
    }
    // Of the indices handled here, only kHornMic2Distance and kHornOpenBackMode get non-zero flags
    // from updateFlagsFor. All others request nothing.
    if (engine_ && updateFlagsFor(index) != 0) engine_->requestUpdate(updateFlagsFor(index));
}

void ParameterMapping::applyRoute(const ParameterRoute& route, float v)
{
    const double value = route.curve(v);
    // The mirror is written before the engine check, so the texts follow the setting even without
    // an engine.
    if (route.mirror != nullptr) settings_.*route.mirror = value;
    if (engine_ == nullptr) return;
    if (route.apply != nullptr) route.apply(*engine_, value);
    // A row with no setter, such as kUnusedNetworkValue, still requests its updates.
    if (route.updates != 0) engine_->requestUpdate(route.updates);
}

// Mech and "Drum Sample Volume" make the three noise levels together.
void ParameterMapping::pushNoiseLevels()
{
    if (!engine_) return;
    // A mechGain of 1 gives a noiseFactor of 0.25, so the first level is 0.5 and the second is 0.5
    // times the drum noise volume.
    const double noiseFactor = kMechNoiseScale * settings_.mechGain;
    engine_->setNoiseLevels(2.0 * noiseFactor, 2.0 * settings_.drumNoiseVolume * noiseFactor);
}

} // namespace param
