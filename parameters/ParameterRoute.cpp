/*
 * Holds one compile-time table that gives each continuously mapped index its curve, its
 * EngineSettings mirror, its engine setter and its heavy-update flags. Small curve functions wrap
 * curve:: functions or apply fixed formulas. Templates turn engine member functions into plain
 * function pointers, so every row has the same shape. A second compile-time array maps each index
 * to its row, and routeFor reads it. updateFlagsFor answers from the row where one exists, and
 * otherwise from a switch for the unrouted indices that still need heavy updates.
 */
#include "parameters/ParameterRoute.h"

#include "parameters/ParameterTable.h"
#include "parameters/ValueCurves.h"

#include <array>
#include <cmath>

namespace param
{
namespace
{

// Rounds a double to float precision and back, as the curves below need single-precision results.
inline double single(double x) noexcept
{
    return static_cast<double>(static_cast<float>(x));
}

// Input runs 3 dB below its level curve (the display texts show its centre
// as 0.0 dB).
constexpr double kInputTrim = 0.70794578438; // -3 dB

double identity(float v) noexcept
{
    return v;
}
double level(float v) noexcept
{
    return curve::level(v);
}
double coefficient(float v) noexcept
{
    return curve::coefficient(v);
}
double radiusMetres(float v) noexcept
{
    return curve::radiusMetres(v);
}
double frequencyHz(float v) noexcept
{
    return curve::frequencyHz(v);
}
double timeSec(float v) noexcept
{
    return curve::timeSec(v);
}
double speedRevPerSec(float v) noexcept
{
    return curve::speedRevPerSec(v);
}
double decibels(float v) noexcept
{
    return curve::decibels(v);
}
double inputGain(float v) noexcept
{
    // Same level curve as the gain rows, lowered by the fixed trim.
    return curve::level(v) * kInputTrim;
}
// A microphone angle in turns, 0 in the middle of the range.
double angleTurns(float v) noexcept
{
    // v 0 gives -0.5 turn, v 0.5 gives 0 and v 1 gives +0.5 turn.
    return v - 0.5;
}
double twice(float v) noexcept
{
    // Maps 0..1 linearly onto 0..2.
    return 2.0 * v;
}
double flipSign(float v) noexcept
{
    // Only two outcomes: 0.5 and below give +1, anything above gives -1.
    return v <= 0.5f ? 1.0 : -1.0;
}
double hornHighPassHz(float v) noexcept
{
    return curve::hornHighPassHz(v);
}
double drumLowPassHz(float v) noexcept
{
    return curve::drumLowPassHz(v);
}
// 0.0008 .. 0.32: the amount by which the saturating filters bend.
double filterSaturation(float v) noexcept
{
    // v 0 gives 0.0008, v 0.5 gives 0.016 and v 1 gives 0.32, rounded to float.
    return single(std::pow(400.0, static_cast<double>(v)) * 0.0008);
}
// Stored for nothing to read. A change still runs the network update behind
// the fade, as it always has: automation of it must not start to sound
// different now.
double unusedNetworkValue(float v) noexcept
{
    return v * 2.0f;
}
// 0.1 m .. 10 m.
double hornAttenuationDistanceM(float v) noexcept
{
    // v 0 gives 0.1 m, v 0.5 gives 1 m and v 1 gives 10 m. Only the power is rounded to float
    // before the scaling.
    return single(std::pow(100.0, static_cast<double>(v))) * 0.1;
}
double drumAttenuationDistanceM(float v) noexcept
{
    // Linear 0..3 m, computed in float before widening.
    return v * 3.0f;
}
// 0.5 .. 2: 1.38629 = ln 4.
double decayExponent(float v) noexcept
{
    // v 0 gives 0.5, v 0.5 gives about 1 and v 1 gives about 2.
    return 0.5 * std::exp(1.38629 * v);
}
double roomSize(float v) noexcept
{
    return curve::roomSize(v);
}
double virtualRoomSize(float v) noexcept
{
    return curve::virtualRoomSize(v);
}
double roomLrDelayMetres(float v) noexcept
{
    return curve::roomLrDelayMetres(v);
}
double drumSplitterHz(float v) noexcept
{
    // v 0 gives 50 Hz, v 0.5 about 158 Hz and v 1 gives 500 Hz.
    return single(50.0 * std::pow(10.0, static_cast<double>(v))); // 50..500 Hz
}

// Engine setters as plain functions of one value.
template <void (EngineControls::*Setter)(double)> void call(RotaryEngine& e, double value) noexcept
{
    // A setter inherited from EngineControls keeps EngineControls as its class even when named
    // through R, so the call goes through a base reference. Each instantiation is a separate
    // function matching ParameterRoute::apply.
    EngineControls& controls = e;
    (controls.*Setter)(value);
}
// A setter of a rotor kind's pair, bound to every horn or to both drums.
template <RotorKind Kind, void (EngineControls::*Setter)(RotorKind, double)>
void callFor(RotaryEngine& e, double value) noexcept
{
    EngineControls& controls = e;
    (controls.*Setter)(Kind, value);
}
// horns<Setter> is the address of one instantiation, so a row stores a plain function pointer that
// passes RotorKind::Horn along with the value.
template <void (EngineControls::*Setter)(RotorKind, double)>
constexpr auto horns = &callFor<RotorKind::Horn, Setter>;
template <void (EngineControls::*Setter)(RotorKind, double)>
constexpr auto drums = &callFor<RotorKind::Drum, Setter>;
// The ray is a template argument, so each ray gets its own function with the one-value signature a
// row needs.
template <HornRay Ray> void hornRay(RotaryEngine& e, double gain) noexcept
{
    e.setHornRayGain(Ray, gain);
}
template <DrumRay Ray> void drumRay(RotaryEngine& e, double gain) noexcept
{
    e.setDrumRayGain(Ray, gain);
}

// Groups of heavy updates.
constexpr std::uint32_t g1 = kGeometryMic1, g2 = kGeometryMic2, gh = kGeometryHornSource,
                        gd = kGeometryDrumMic, gs = kGeometryDrumSource, n = kNetworkPending,
                        room = kRoomPending;
// Composite flag sets built by bitwise OR, shared by the rows and by updateFlagsFor.
constexpr std::uint32_t kHornShape = g1 | g2 | gh | n;
constexpr std::uint32_t kDrumShape = gd | gs | n;
constexpr std::uint32_t kHornMics = g1 | g2 | gs | gh | n;
constexpr std::uint32_t kDrumMic = gd | gs | gh | n;

using E = EngineSettings;
using R = RotaryEngine;

// Row order does not matter, because lookups go through kRouteIndex. A null mirror means the texts
// read nothing for that row.
constexpr ParameterRoute kRoutes[] = {
    // Host parameters.
    {kBottom, decibels, &E::bottomDb, call<&R::setEqBottom>, 0},
    {kTopShlf, decibels, &E::topShelfDb, call<&R::setEqTopShelf>, 0},
    {kInput, inputGain, &E::inputGain, call<&R::setInputGain>, 0},
    {kHSlowSpd, speedRevPerSec, &E::hornSlowRps, horns<&R::setSlowSpeed>, 0},
    {kHFastSpd, speedRevPerSec, &E::hornFastRps, horns<&R::setFastSpeed>, 0},
    {kHAccel, timeSec, &E::hornAccelSec, horns<&R::setAccelTime>, 0},
    {kHDecel, timeSec, &E::hornDecelSec, horns<&R::setDecelTime>, 0},
    {kHHPF, hornHighPassHz, &E::hornHpfHz, call<&R::setHornHighPass>, 0},
    {kHGain, level, &E::hornLevel, call<&R::setHornMicGain>, 0},
    {kDSlowSpd, speedRevPerSec, &E::drumSlowRps, drums<&R::setSlowSpeed>, 0},
    {kDFastSpd, speedRevPerSec, &E::drumFastRps, drums<&R::setFastSpeed>, 0},
    {kDAccel, timeSec, &E::drumAccelSec, drums<&R::setAccelTime>, 0},
    {kDDecel, timeSec, &E::drumDecelSec, drums<&R::setDecelTime>, 0},
    {kDLPF, drumLowPassHz, &E::drumLpfHz, call<&R::setDrumLowPass>, 0},
    {kDGain, level, &E::drumLevel, call<&R::setDrumMicGain>, 0},
    // Internal settings.
    {kHornGain, level, &E::hornGain, call<&R::setHornGain>, 0},
    {kHornMic1Angle, angleTurns, &E::hornMic1AngleTurns, call<&R::setHornMic1Angle>,
     g1 | gs | gh | n},
    {kHornMic1Panorama, identity, nullptr, call<&R::setHornMic1Pan>, 0},
    {kHornMic2Angle, angleTurns, &E::hornMic2AngleTurns, call<&R::setHornMic2Angle>,
     g2 | gs | gh | n},
    {kHornMic2Panorama, identity, nullptr, call<&R::setHornMic2Pan>, 0},
    {kHornMic2Gain, level, &E::hornMic2Gain, call<&R::setHornMic2Gain>, 0},
    {kHornFmRadius, radiusMetres, &E::hornFmRadiusM, horns<&R::setFmRadius>, n},
    {kHornAttenuation, twice, &E::hornAttenuation, horns<&R::setAttenuation>, kHornShape},
    {kHornRay1Front, identity, nullptr, hornRay<HornRay::Front>, 0},
    {kHornRay2BackSides, identity, nullptr, hornRay<HornRay::BackSides>, 0},
    {kHornRay3BackRight, identity, nullptr, hornRay<HornRay::BackRight>, 0},
    {kHornRay4BackLeft, identity, nullptr, hornRay<HornRay::BackLeft>, 0},
    {kHornRay5Lbr, identity, nullptr, hornRay<HornRay::Lbr>, 0},
    {kHornRay6Rbl, identity, nullptr, hornRay<HornRay::Rbl>, 0},
    {kHornRays7to10Misc, identity, nullptr, hornRay<HornRay::Misc>, 0},
    {kHornReflectionCoeff, coefficient, &E::hornReflectionCoeff, horns<&R::setReflectionCoeff>, 0},
    {kHornZAxisRays, identity, nullptr, hornRay<HornRay::ZAxis>, 0},
    {kHornFlip, flipSign, &E::hornFlip, horns<&R::setFlip>, kHornShape},
    {kHornReflectionLpf, twice, &E::hornReflectionLpfOct, horns<&R::setReflectionLpf>, 0},
    {kDrumGain, level, &E::drumGain, call<&R::setDrumGain>, 0},
    {kDrumMic1Angle, angleTurns, &E::drumMic1AngleTurns, call<&R::setDrumMicAngle>, kDrumMic},
    {kDrumMic1Pan, identity, nullptr, call<&R::setDrumMicPan>, 0},
    {kDrumFmRadius, radiusMetres, &E::drumFmRadiusM, drums<&R::setFmRadius>, n},
    {kDrumAttenuation, twice, &E::drumAttenuation, drums<&R::setAttenuation>, kDrumShape},
    {kDrumReflectionCoeff, coefficient, &E::drumReflectionCoeff, drums<&R::setReflectionCoeff>, 0},
    {kAmpPostDriveGain, level, &E::postDriveGain, call<&R::setPostDriveGain>, 0},
    {kBrToTubeMicGain, level, &E::portToHornGain, call<&R::setPortToHornGain>, 0},
    {kBrToDrumMicGain, level, &E::portToDrumGain, call<&R::setPortToDrumGain>, 0},
    {kDrumToTubeFeedback, level, &E::drumToHornGain, call<&R::setDrumToHornGain>, n},
    {kHornToDrumFeedback, level, &E::hornToDrumGain, call<&R::setHornToDrumGain>, n},
    {kUnusedNetworkValue, unusedNetworkValue, &E::unusedNetworkValue, nullptr, n},
    {kDrumFlip, flipSign, &E::drumFlip, drums<&R::setFlip>, kDrumShape},
    {kDrumRay1Front, identity, nullptr, drumRay<DrumRay::Front>, 0},
    {kDrumRay2BackSides, identity, nullptr, drumRay<DrumRay::BackSides>, 0},
    {kDrumReflectionLpf, twice, &E::drumReflectionLpfOct, drums<&R::setReflectionLpf>, 0},
    {kHornAttenuationDistance, hornAttenuationDistanceM, &E::hornAttenuationDistanceM,
     horns<&R::setAttenuationDistance>, kHornShape},
    {kDrumAttenuationDistance, drumAttenuationDistanceM, &E::drumAttenuationDistanceM,
     drums<&R::setAttenuationDistance>, kDrumMic},
    {kHornStaticRay, identity, nullptr, hornRay<HornRay::Static>, 0},
    {kHornAttDecayExp, decayExponent, &E::hornAttDecayExp, horns<&R::setAttenuationDecayExp>,
     kHornShape},
    {kDrumAttDecayExp, decayExponent, &E::drumAttDecayExp, drums<&R::setAttenuationDecayExp>,
     kDrumShape},
    {kDrumStaticRay, identity, nullptr, drumRay<DrumRay::Static>, 0},
    {kHornAmRadius, radiusMetres, &E::hornAmRadiusM, horns<&R::setAmRadius>, kHornShape},
    {kDrumAmRadius, radiusMetres, &E::drumAmRadiusM, drums<&R::setAmRadius>, kDrumShape},
    {kHornFilterSaturation, filterSaturation, &E::hornFilterSaturation,
     horns<&R::setFilterSaturation>, 0},
    {kEarlyReflRoomSize, roomSize, &E::earlyReflRoomSize, call<&R::setRoomSize>, room},
    {kEarlyReflVirtualRoomSize, virtualRoomSize, &E::earlyReflVirtualRoomSize,
     call<&R::setVirtualRoomSize>, room},
    {kEarlyReflLrDelay, roomLrDelayMetres, &E::earlyReflLrDelay, call<&R::setRoomLrDelay>, room},
    {kSlowSampleVolume, level, &E::slowSampleGain, call<&R::setNoiseSlowVolume>, 0},
    {kFastSampleVolume, level, &E::fastSampleGain, call<&R::setNoiseFastVolume>, 0},
    {kAccelSampleVolume, level, &E::accelSampleGain, call<&R::setNoiseAccelVolume>, 0},
    {kDecelSampleVolume, level, &E::decelSampleGain, call<&R::setNoiseClickVolume>, 0},
    {kEarlyReflMainCutoff, frequencyHz, &E::earlyReflMainCutoffHz, call<&R::setRoomMainCutoff>,
     room},
    {kEarlyReflXCutoff, identity, &E::earlyReflCrossCutoff, call<&R::setRoomCrossCutoff>, room},
    {kDrumFilterSaturation, filterSaturation, &E::drumFilterSaturation,
     drums<&R::setFilterSaturation>, 0},
    {kDrumStaticFilterCutoff, frequencyHz, &E::drumStaticCutoffHz, drums<&R::setStaticCutoff>, 0},
    {kHornStaticFilterCutoff, frequencyHz, &E::hornStaticCutoffHz, horns<&R::setStaticCutoff>, 0},
    {kDrumRay3BackLeft, identity, nullptr, drumRay<DrumRay::Ray3>, 0},
    {kDrumRay4BackRight, identity, nullptr, drumRay<DrumRay::Ray4>, 0},
    {kDrumSplitterFrequency, drumSplitterHz, &E::drumSplitterHz, call<&R::setDrumSplitterFrequency>,
     0},
    {kDrumLpStaticGain, level, &E::drumLpStaticGain, drumRay<DrumRay::LowStatic>, 0},
    {kHornAmplitudeClip, coefficient, &E::hornAmplitudeClip, call<&R::setHornAmplitudeFloor>, 0},
};

// Index -> row of kRoutes (-1: none), built at compile time.
constexpr auto kRouteIndex = []
{
    // Every index starts at -1 and each row writes its position at its own index, so if an index
    // appeared twice the later row would win.
    std::array<int, kNumIndices> t{};
    t.fill(-1);
    for (std::size_t i = 0; i < std::size(kRoutes); ++i)
        t[static_cast<std::size_t>(kRoutes[i].index)] = static_cast<int>(i);
    return t;
}();

} // namespace

const ParameterRoute* routeFor(int index) noexcept
{
    // The range check comes before the array read; row -1 means no route.
    if (index < 0 || index >= kNumIndices) return nullptr;
    const int row = kRouteIndex[static_cast<std::size_t>(index)];
    return row < 0 ? nullptr : &kRoutes[row];
}

std::uint32_t updateFlagsFor(int index) noexcept
{
    // A routed index returns its row's flags, even 0, so the switch covers only indices without a
    // row.
    if (const ParameterRoute* r = routeFor(index)) return r->updates;
    switch (index)
    {
    case kCPUmode:
        // CPU mode asks for a reset, Setup adds the network update, both horn distances share
        // kHornMics, and open-back mode takes both mic geometries plus the horn source.
        return kResetPending;
    case kSetup:
        return kSetupPending | n;
    case kHDistance:
    case kHornMic2Distance:
        return kHornMics;
    case kDDistance:
        return kDrumMic;
    case kHornOpenBackMode:
        return g1 | g2 | gh;
    default:
        return 0;
    }
}

} // namespace param
