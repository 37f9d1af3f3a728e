/*
 * Checks how ParameterMapping turns normalised 0..1 parameter values into EngineSettings, and what
 * else each write triggers. The DoorFixture tests drive setParameter alone. They then read
 * settings(), getParameter and the calls the host recorded: which preset slots received a value,
 * what reached the editor, and which dependent values were written back through automate. The
 * curve helpers recompute each stated mapping independently, and expectRows compares results field
 * by field through member pointers. EngineFixture puts the same mapping in front of a
 * RotaryEngine, so later tests can check which update flags a write raises and what the engine
 * writes back through the door.
 */
#include "parameters/ParameterMapping.h"

#include "RecordingHost.h"
#include "parameters/RoomSizeTable.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <limits>
#include <string>

using namespace param;

namespace
{

using Field = Relaxed<double> EngineSettings::*;
using IntField = Relaxed<int> EngineSettings::*;
using S = EngineSettings;

// The stated curves, written out here on their own.
double f32(double x)
{
    // Rounds through float, so expected values carry the same single-precision rounding as the
    // results they are compared with.
    return static_cast<double>(static_cast<float>(x));
}
double level(float v)
{
    // Zero at v 0. At v 0.5, 0.5048*exp(1.0925)-0.5048 is about 1.000; at v 1 it is about 3.983,
    // matching the endpoint rows below.
    return f32(0.5048 * std::exp(2.185 * v) - 0.5048);
}
double coefficient(float v)
{
    return f32(0.126794 * std::exp(2.18457 * v) - 0.126794);
}
double radius(float v)
{
    // About 0.125 m at v 0 and about 0.25 m at v 1.
    return f32(0.201667 * std::exp(0.482324 * v) - 0.0766667);
}
double frequency(float v)
{
    // 200 Hz at v 0, 2000 Hz at 0.5, 20000 Hz at 1.
    return f32(200.0 * std::pow(100.0, v));
}
double timeSec(float v)
{
    // 0.1 s at v 0, about 1 s at 0.5, about 10 s at 1. The factor is the float 0.1f widened to
    // double, not the double 0.1.
    return f32(std::pow(100.0, v) * static_cast<double>(0.1f));
}
double speed(float v)
{
    // The product is taken in float and then widened, so 0.0673 gives the float nearest 0.673, not
    // the exact double.
    return v * 10.0f;
}
double distance(float v)
{
    // 0.35 m at v 0, 1.0 m at 0.5, 1.65 m at 1.
    return f32(v * 1.3 + 0.35);
}
double decibel(float v)
{
    // -12 dB at v 0, 0 dB at 0.5, +12 dB at 1.
    return v * 24.0f - 12.0f;
}
double hornHighPass(float v)
{
    // Off (0 Hz) below 0.01. At v 1, exp(2.966)*53.33-34.94 is about 1000 Hz. The float 0.01f
    // widens to just under 0.01, so it still counts as off.
    return v < 0.01 ? 0.0 : std::exp(2.966 * v) * 53.33 - 34.94;
}

// One expectation: set index to v on a fresh mapping, read the double member named by field, and
// compare it with expected.
struct Row
{
    int index;
    float v;
    Field field;
    double expected;
};

std::string describe(int index, float v)
{
    return "index " + std::to_string(index) + " (" + name(index) + ") at " + std::to_string(v);
}

void expectRows(const std::vector<Row>& rows, double relative)
{
    for (const Row& row : rows)
    {
        SCOPED_TRACE(describe(row.index, row.v));
        // A fresh fixture per row keeps a row's result independent of earlier writes, such as
        // edge-triggered settings that react only to a change.
        DoorFixture f;
        f.mapping.setParameter(row.index, row.v);
        // Relies on the Relaxed<double> member converting to double when read through the member
        // pointer.
        const double got = f.mapping.settings().*row.field;
        // The tolerance is relative above magnitude 1 and absolute below it. At 1e-6, an expected
        // 20000 Hz allows 0.02 Hz, and an expected 0 allows 1e-6.
        EXPECT_NEAR(got, row.expected, relative * std::max(1.0, std::abs(row.expected)));
    }
}

} // namespace

TEST(ParameterMapping, SettingsFollowTheirCurves)
{
    std::vector<Row> rows;
    // Computes the expected value immediately through the given curve for each listed input,
    // giving one row per input.
    auto add = [&](int index, Field field, double (*curve)(float), std::initializer_list<float> vs)
    {
        for (float v : vs)
            rows.push_back({index, v, field, curve(v)});
    };
    add(kMech, &S::mechGain, level, {0.0f, 0.5f, 1.0f, 0.3f});
    add(kBottom, &S::bottomDb, decibel, {0.0f, 0.5f, 1.0f, 0.37f});
    add(kLoMid, &S::loMidDb, decibel, {0.0f, 0.5f, 1.0f});
    add(kPresence, &S::presenceDb, decibel, {0.0f, 0.501063f, 1.0f});
    add(kTopShlf, &S::topShelfDb, decibel, {0.0f, 0.5f, 1.0f});
    add(kHSlowSpd, &S::hornSlowRps, speed, {0.0f, 0.0673f, 1.0f});
    add(kHFastSpd, &S::hornFastRps, speed, {0.0f, 0.677088f, 1.0f});
    add(kDSlowSpd, &S::drumSlowRps, speed, {0.0f, 0.0931f, 1.0f});
    add(kDFastSpd, &S::drumFastRps, speed, {0.0f, 0.65282f, 1.0f});
    add(kHAccel, &S::hornAccelSec, timeSec, {0.0f, 0.395142f, 1.0f});
    add(kHDecel, &S::hornDecelSec, timeSec, {0.0f, 0.447158f, 1.0f});
    add(kDAccel, &S::drumAccelSec, timeSec, {0.0f, 0.759256f, 1.0f});
    add(kDDecel, &S::drumDecelSec, timeSec, {0.0f, 0.831378f, 1.0f});
    add(kHDistance, &S::hornMicDistanceM, distance, {0.0f, 0.6f, 1.0f});
    add(kDDistance, &S::drumMicDistanceM, distance, {0.0f, 0.5f, 1.0f});
    // 0.01 and 0.0100001 straddle the cutoff. The first is off; the second gives
    // exp(0.02966)*53.33-34.94, about 20 Hz.
    add(kHHPF, &S::hornHpfHz, hornHighPass, {0.0f, 0.01f, 0.0100001f, 0.5f, 1.0f});
    add(kHGain, &S::hornLevel, level, {0.0f, 0.5f, 1.0f});
    add(kDGain, &S::drumLevel, level, {0.0f, 0.5f, 1.0f});
    // 1.0 means 0 Hz, while 0.999 still follows the curve at about 19908 Hz.
    add(kDLPF, &S::drumLpfHz, [](float v) { return v == 1.0f ? 0.0 : frequency(v); },
        {0.0f, 0.5f, 0.999f, 1.0f});
    add(kInput, &S::inputGain, [](float v) { return level(v) * 0.70794578438; },
        {0.0f, 0.500008f, 1.0f});
    // The value spans -20..+20 dB, so drive gain runs from 0.1 at v 0 through 1 at 0.5 to 10 at v
    // 1.
    add(kDrive, &S::driveGain, [](float v) { return std::pow(10.0, (v * 40.0f - 20.0f) * 0.05); },
        {0.0f, 0.5f, 1.0f});
    // The reciprocal of the drive gain: 10 at v 0, 0.1 at v 1.
    add(kDrive, &S::inverseDriveGain,
        [](float v) { return 1.0 / std::pow(10.0, (v * 40.0f - 20.0f) * 0.05); }, {0.0f, 1.0f});
    // The peak runs from -3 dB at v 0 to +9 dB at v 1.
    add(kColor, &S::colourPeakDb, [](float v) { return 12.0 * v - 3.0; }, {0.0f, 0.508422f, 1.0f});
    // The shelf runs from 0 dB at v 0 down to -12 dB at v 1.
    add(kColor, &S::colourShelfDb, [](float v) { return -12.0 * v; }, {0.0f, 1.0f});
    add(kAmount, &S::ambienceLevel, [](float v) { return level(v) * 0.0316227766; },
        {0.0f, 0.5f, 1.0f});
    // Uses the level curve at half the value. At v 1 this is level(0.5), about 1.0, times 0.25, so
    // about 0.25.
    add(kAmount, &S::noiseSend, [](float v) { return f32(level(v / 2) * 0.25); },
        {0.0f, 0.5f, 1.0f});
    // A cut is broader than a boost: Q 1 up to 0 dB, 0.7 above.
    add(kLoMid, &S::loMidQ, [](float v) { return decibel(v) <= 0.0 ? 1.0 : 0.7; },
        {0.0f, 0.5f, 0.5000001f, 1.0f});
    // 0.5 is 0 dB, so Q is 1; 0.6 is +2.4 dB, so Q is 0.7.
    add(kPresence, &S::presenceQ, [](float v) { return decibel(v) <= 0.0 ? 1.0 : 0.7; },
        {0.5f, 0.6f});
    add(kHornFmRadius, &S::hornFmRadiusM, radius, {0.0f, 1.0f});
    add(kDrumAmRadius, &S::drumAmRadiusM, radius, {0.0f, 0.5f, 1.0f});
    add(kHornReflectionCoeff, &S::hornReflectionCoeff, coefficient, {0.0f, 1.0f});
    add(kHornAmplitudeClip, &S::hornAmplitudeClip, coefficient, {0.0f, 0.5f, 1.0f});
    add(kEarlyReflMainCutoff, &S::earlyReflMainCutoffHz, frequency, {0.0f, 1.0f});
    add(kHornMic2Gain, &S::hornMic2Gain, level, {0.0f, 1.0f});
    // Each row uses its own mapping, with a relative tolerance of 1e-6.
    expectRows(rows, 1e-6);
}

TEST(ParameterMapping, CurveEndpointsMatchTheirStatedValues)
{
    // Printed to three or four decimals, so compared to that.
    const std::vector<Row> rows = {
        {kMech, 0.5f, &S::mechGain, 1.000},
        {kMech, 1.0f, &S::mechGain, 3.983},
        {kHSlowSpd, 0.0673f, &S::hornSlowRps, 0.673},
        {kHFastSpd, 0.677088f, &S::hornFastRps, 6.771},
        {kHAccel, 0.395142f, &S::hornAccelSec, 0.617},
        {kHDecel, 0.447158f, &S::hornDecelSec, 0.784},
        {kDAccel, 0.759256f, &S::drumAccelSec, 3.30},
        {kDDecel, 0.831378f, &S::drumDecelSec, 4.60},
        {kHDistance, 0.5f, &S::hornMicDistanceM, 1.0},
        {kHDistance, 0.6f, &S::hornMicDistanceM, 1.13},
        {kDDistance, 0.0f, &S::drumMicDistanceM, 0.35},
        {kHHPF, 1.0f, &S::hornHpfHz, 1000.0},
        {kDLPF, 0.999f, &S::drumLpfHz, 19908.0},
        {kDLPF, 0.5f, &S::drumLpfHz, 2000.0},
        {kDrive, 0.0f, &S::driveGain, 0.1},
        {kDrive, 1.0f, &S::driveGain, 10.0},
    };
    // Relative tolerance of 6e-4: 19908 Hz may differ by about 12 Hz, and 0.673 by about 6e-4.
    expectRows(rows, 6e-4);
}

TEST(ParameterMapping, InternalSettingsGiveTheirTabledEngineValuesAtTheirFixedValues)
{
    // Engine values printed to three decimals next to each fixed value.
    const std::vector<Row> rows = {
        {kHornGain, 0.5f, &S::hornGain, 1.000},
        {kHornMic1Angle, 0.19f, &S::hornMic1AngleTurns, -0.31},
        {kHornMic2Angle, 0.52f, &S::hornMic2AngleTurns, 0.02},
        {kHornMic2Distance, 0.2575f, &S::hornMic2DistanceFactor, -0.097},
        {kHornMic2Gain, 0.55f, &S::hornMic2Gain, 1.174},
        {kHornFmRadius, 0.245586f, &S::hornFmRadiusM, 0.150},
        {kHornAttenuation, 0.497676f, &S::hornAttenuation, 0.995},
        {kHornLpfCutLow, 0.0f, &S::hornLpfCutLowHz, 200.0},
        {kHornLpfCutHigh, 1.0f, &S::hornLpfCutHighHz, 20000.0},
        {kHornReflectionCoeff, 0.922695f, &S::hornReflectionCoeff, 0.825},
        {kHornFlip, 0.0f, &S::hornFlip, 1.0},
        {kHornFlip, 0.5f, &S::hornFlip, 1.0},
        {kHornFlip, 0.5000001f, &S::hornFlip, -1.0},
        {kHornReflectionLpf, 0.348672f, &S::hornReflectionLpfOct, 0.697},
        {kDrumGain, 0.61418f, &S::drumGain, 1.427},
        {kDrumMic1Angle, 0.5f, &S::drumMic1AngleTurns, 0.0},
        {kDrumFmRadius, 0.658691f, &S::drumFmRadiusM, 0.200},
        {kDrumAttenuation, 0.492148f, &S::drumAttenuation, 0.984},
        {kDrumReflectionCoeff, 0.923145f, &S::drumReflectionCoeff, 0.826},
        {kAmpPostDriveGain, 0.5f, &S::postDriveGain, 1.000},
        {kBrToTubeMicGain, 0.06f, &S::portToHornGain, 0.071},
        {kBrToDrumMicGain, 0.184834f, &S::portToDrumGain, 0.251},
        {kDrumToTubeFeedback, 0.4f, &S::drumToHornGain, 0.705},
        {kHornToDrumFeedback, 0.3f, &S::hornToDrumGain, 0.467},
        {kUnusedNetworkValue, 0.3f, &S::unusedNetworkValue, 0.6},
        {kDrumFlip, 1.0f, &S::drumFlip, -1.0},
        {kDrumLpfCutLow, 0.849902f, &S::drumLpfCutLowHz, 10019.0},
        {kDrumLpfCutHigh, 1.0f, &S::drumLpfCutHighHz, 20000.0},
        {kDrumReflectionLpf, 0.13f, &S::drumReflectionLpfOct, 0.26},
        {kHornAttenuationDistance, 0.657754f, &S::hornAttenuationDistanceM, 2.068},
        {kDrumAttenuationDistance, 0.653926f, &S::drumAttenuationDistanceM, 1.962},
        {kHornAttDecayExp, 0.5f, &S::hornAttDecayExp, 1.000},
        {kDrumAttDecayExp, 0.500977f, &S::drumAttDecayExp, 1.001},
        {kHornAmRadius, 0.658926f, &S::hornAmRadiusM, 0.200},
        {kDrumAmRadius, 0.67334f, &S::drumAmRadiusM, 0.202},
        {kHornFilterSaturation, 0.3f, &S::hornFilterSaturation, 0.005},
        {kEarlyReflRoomSize, 0.193426f, &S::earlyReflRoomSize, 0.6},
        {kEarlyReflVirtualRoomSize, 0.371357f, &S::earlyReflVirtualRoomSize, 0.7},
        {kEarlyReflLrDelay, 0.241094f, &S::earlyReflLrDelay, 0.261},
        {kSlowSampleVolume, 0.125f, &S::slowSampleGain, 0.159},
        {kFastSampleVolume, 0.170079f, &S::fastSampleGain, 0.227},
        {kAccelSampleVolume, 0.100002f, &S::accelSampleGain, 0.123},
        {kDecelSampleVolume, 0.120002f, &S::decelSampleGain, 0.151},
        {kEarlyReflMainCutoff, 0.69897f, &S::earlyReflMainCutoffHz, 5000.0},
        {kEarlyReflXCutoff, 0.3f, &S::earlyReflCrossCutoff, 0.3},
        {kDrumFilterSaturation, 0.5f, &S::drumFilterSaturation, 0.016},
        {kDrumStaticFilterCutoff, 1.0f, &S::drumStaticCutoffHz, 20000.0},
        {kHornStaticFilterCutoff, 0.256055f, &S::hornStaticCutoffHz, 650.339},
        {kDrumSampleVolume, 0.789297f, &S::drumSampleGain, 2.327},
        {kDrumSampleVolume, 0.789297f, &S::drumNoiseVolume, 2.327 * 7.96214341106},
        {kDrumSplitterFrequency, 0.30103f, &S::drumSplitterHz, 100.0},
        {kDrumLpStaticGain, 0.328904f, &S::drumLpStaticGain, 0.531},
        {kHornAmplitudeClip, 0.795879f, &S::hornAmplitudeClip, 0.595},
    };
    // Relative tolerance of 1e-3. The Flip rows show the switch from 1 to -1 only above 0.5.
    // DrumSampleVolume sets two fields, the noise volume being the sample gain times a fixed
    // factor.
    expectRows(rows, 1e-3);
}

TEST(ParameterMapping, SteppedSettingsDecodeAtTheirBoundaries)
{
    struct IntRow
    {
        int index;
        float v;
        IntField field;
        int expected;
    };
    // trunc(v*(n-1) + 0.5) in single precision: the boundary is the first
    // float whose product reaches the next half step.
    const IntRow rows[] = {
        {kCPUmode, 0.0f, &S::cpuMode, 0},
        {kCPUmode, 0.4999999f, &S::cpuMode, 0},
        {kCPUmode, 0.5f, &S::cpuMode, 1},
        {kCPUmode, 1.0f, &S::cpuMode, 1},
        {kType, 0.0f, &S::ampType, 0},
        {kType, 0.2499999f, &S::ampType, 0},
        {kType, 0.25f, &S::ampType, 1},
        {kType, 0.7499999f, &S::ampType, 1},
        {kType, 0.75f, &S::ampType, 2},
        {kType, 1.0f, &S::ampType, 2},
        {kSize, 0.0f, &S::roomSize, 1},
        {kSize, 0.1249999f, &S::roomSize, 1},
        {kSize, 0.125f, &S::roomSize, 2},
        {kSize, 0.5f, &S::roomSize, 3},
        {kSize, 0.875f, &S::roomSize, 5},
        {kSize, 1.0f, &S::roomSize, 5},
        {kMIDIchl, 0.0f, &S::midiChannel, 0},
        {kMIDIchl, 1.0f / 17.0f, &S::midiChannel, 1},
        {kMIDIchl, 16.0f / 17.0f, &S::midiChannel, 16},
        {kMIDIchl, 1.0f, &S::midiChannel, 17},
        {kHornOpenBackMode, 0.0f, &S::hornOpenBackMode, 0},
        {kHornOpenBackMode, 0.4999999f, &S::hornOpenBackMode, 0},
        {kHornOpenBackMode, 0.5f, &S::hornOpenBackMode, 1},
        {kHornOpenBackMode, 1.0f, &S::hornOpenBackMode, 2},
        {kBypassSpeakers, 0.4999999f, &S::ampOnly, 0},
        {kBypassSpeakers, 0.5f, &S::ampOnly, 1},
    };
    for (const IntRow& row : rows)
    {
        SCOPED_TRACE(describe(row.index, row.v));
        // For example, Size has n 5: 0.125*4+0.5 reaches 1.0, giving position 1 and roomSize 2,
        // while 0.1249999 stays below. MIDI channel uses 18 positions, so 1/17*17+0.5 = 1.5 gives
        // 1.
        DoorFixture f;
        f.mapping.setParameter(row.index, row.v);
        EXPECT_EQ(f.mapping.settings().*row.field, row.expected);
    }
    // Bypass is checked separately because bypassTarget is a double: 0 below 0.5 and 1 from 0.5
    // on.
    DoorFixture f;
    f.mapping.setParameter(kBypass, 0.4999999f);
    EXPECT_EQ(f.mapping.settings().bypassTarget, 0.0);
    f.mapping.setParameter(kBypass, 0.5f);
    EXPECT_EQ(f.mapping.settings().bypassTarget, 1.0);
}

TEST(ParameterMapping, DoorLimitsValuesAndIgnoresNonFiniteOnes)
{
    DoorFixture f;
    // An automation overshoot lands as 1.0, in the engine and in every slot.
    f.mapping.setParameter(kLever, 1.0000001f);
    EXPECT_EQ(f.mapping.getParameter(kLever), 1.0f);
    // Lever is one of the globals, so the clamped value, not the raw one, reaches every slot.
    ASSERT_EQ(f.host.allPresets.size(), 1u);
    EXPECT_EQ(f.host.allPresets[0], (RecordingHost::Call{kLever, 1.0f}));

    // -3 clamps to 0, which gives mechGain level(0) = 0. 7 clamps to 1, which gives distance(1) =
    // 1.65 m.
    f.mapping.setParameter(kMech, -3.0f);
    EXPECT_EQ(f.mapping.getParameter(kMech), 0.0f);
    EXPECT_EQ(f.mapping.settings().mechGain, 0.0);
    f.mapping.setParameter(kHDistance, 7.0f);
    EXPECT_NEAR(f.mapping.settings().hornMicDistanceM, 1.65, 1e-6);
    // Internal, non-host indices are clamped the same way.
    f.mapping.setParameter(kEarlyReflRoomSize, 2.0f);
    EXPECT_EQ(f.mapping.getParameter(kEarlyReflRoomSize), 1.0f);

    // The records are cleared so that the non-finite writes below must leave no host call at all.
    f.host.clear();
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // NaN and both infinities are dropped before anything is stored or reported, whether the index
    // is a host parameter, an internal one, or out of range like 150.
    for (float value : bad)
        for (int index :
             {int{kLever}, int{kMech}, int{kSetup}, int{kHDistance}, int{kHornMic1Angle}, 150})
            f.mapping.setParameter(index, value);
    // The values from before the non-finite writes remain unchanged.
    EXPECT_EQ(f.mapping.getParameter(kLever), 1.0f);
    EXPECT_EQ(f.mapping.getParameter(kMech), 0.0f);
    EXPECT_NEAR(f.mapping.settings().hornMicDistanceM, 1.65, 1e-6);
    EXPECT_TRUE(f.host.currentPreset.empty());
    EXPECT_TRUE(f.host.allPresets.empty());
    EXPECT_TRUE(f.host.editor.empty());
    EXPECT_TRUE(f.host.automated.empty());
}

TEST(ParameterMapping, GlobalsLandInEverySlotOthersOnlyInTheCurrentOne)
{
    DoorFixture f;
    for (int index = 0; index < kNumIndices; ++index)
    {
        SCOPED_TRACE(describe(index, 0.25f));
        f.host.clear();
        f.mapping.setParameter(index, 0.25f);
        // Globals are every index up to kStop plus MIDIchl, and they reach all slots. Only
        // host-visible indices, those below kNumHostParams, reach the current slot.
        const bool global = index <= kStop || index == kMIDIchl;
        EXPECT_EQ(f.host.allPresets.size(), global ? 1u : 0u);
        EXPECT_EQ(f.host.currentPreset.size(), index < kNumHostParams ? 1u : 0u);
        // Every write reaches the editor with the value as given, whether or not it is stored.
        ASSERT_FALSE(f.host.editor.empty());
        EXPECT_EQ(f.host.editor.back(), (RecordingHost::Call{index, 0.25f}));
    }

    // While a bank or preset loads, the current slot is left alone; the
    // globals still reach every slot.
    f.host.loading = true;
    // kBypass and kMIDIchl are globals while kMech and kDGain are not, so during loading only the
    // first two reach any slot.
    for (int index : {kBypass, kMech, kMIDIchl, kDGain})
    {
        f.host.clear();
        f.mapping.setParameter(index, 0.75f);
        EXPECT_TRUE(f.host.currentPreset.empty());
        EXPECT_EQ(f.host.allPresets.size(), index == kBypass || index == kMIDIchl ? 1u : 0u);
    }
}

TEST(ParameterMapping, IndicesWithoutASettingOnlyReachTheEditor)
{
    DoorFixture f;
    // These indices, including -1 and 200, have no setting: they read back 0 and are stored in no
    // slot.
    for (int index : {36, 57, 59, 64, 65, 66, 67, 71, 73, 81, 82, 83, 84, 108, 120, 142, 200, -1})
    {
        SCOPED_TRACE(index);
        f.host.clear();
        f.mapping.setParameter(index, 0.7f);
        EXPECT_EQ(f.mapping.getParameter(index), 0.0f);
        EXPECT_TRUE(f.host.currentPreset.empty());
        EXPECT_TRUE(f.host.allPresets.empty());
        // Exactly one editor call is made, carrying the value as given.
        ASSERT_EQ(f.host.editor.size(), 1u);
        EXPECT_EQ(f.host.editor[0], (RecordingHost::Call{index, 0.7f}));
    }
    // Stored-only settings read back what was set.
    for (int index : {kReserved31, kReserved33, kUnusedNetworkValue, kSlowSpeedButton})
    {
        f.mapping.setParameter(index, 0.9f);
        EXPECT_EQ(f.mapping.getParameter(index), 0.9f);
    }
}

TEST(ParameterMapping, LeverReleasesAFullBrakeOnlyWhenItMoves)
{
    DoorFixture f;
    // Lever 0.3 followed by Stop 1.0 sets a full brake. The records are then cleared so that only
    // what follows counts.
    f.mapping.setParameter(kLever, 0.3f);
    f.mapping.setParameter(kStop, 1.0f);
    f.host.clear();

    f.mapping.setParameter(kLever, 0.3f); // same value: nothing to release
    EXPECT_TRUE(f.host.automated.empty());
    EXPECT_EQ(f.mapping.getParameter(kStop), 1.0f);

    // A different lever value releases the full brake by writing Stop 0 through automate, and the
    // stored Stop then reads 0.
    f.mapping.setParameter(kLever, 0.8f);
    ASSERT_EQ(f.host.automated.size(), 1u);
    EXPECT_EQ(f.host.automated[0], (RecordingHost::Call{kStop, 0.0f}));
    EXPECT_EQ(f.mapping.getParameter(kStop), 0.0f);

    // A half-set Stop brakes but a lever move leaves it.
    f.mapping.setParameter(kStop, 0.7f);
    f.host.clear();
    f.mapping.setParameter(kLever, 0.1f);
    EXPECT_TRUE(f.host.automated.empty());
    EXPECT_EQ(f.mapping.getParameter(kStop), 0.7f);
}

TEST(ParameterMapping, FullResetForgetsTheLeverAndRederivesTheAmplitudeClip)
{
    DoorFixture f;
    f.mapping.setParameter(kHDistance, 0.6f);
    f.mapping.setParameter(kLever, 0.4f);
    f.mapping.setParameter(kStop, 1.0f);
    f.host.clear();

    // The reset re-derives the Amplitude Clip from HDistance 0.6 (1.13 m) and writes it through
    // automate; this is the only automate call.
    f.mapping.onFullReset();
    ASSERT_EQ(f.host.automated.size(), 1u);
    EXPECT_EQ(f.host.automated[0].index, kHornAmplitudeClip);
    EXPECT_FLOAT_EQ(f.host.automated[0].value, 0.8507984f);

    // The same lever value now applies again, so it releases the brake.
    f.mapping.setParameter(kLever, 0.4f);
    EXPECT_EQ(f.mapping.getParameter(kStop), 0.0f);
}

TEST(ParameterMapping, HornDistanceMovesBothMicsAndTheAmplitudeClip)
{
    DoorFixture f;
    f.mapping.setParameter(kHornMic2Distance, 0.2575f); // factor -0.097
    f.mapping.setParameter(kHDistance, 0.5f);           // 1.0 m: unchanged, nothing happens
    // HDistance did not change, so the clip keeps the fixture's initial 0 rather than a derived
    // value.
    EXPECT_EQ(f.mapping.getParameter(kHornAmplitudeClip), 0.0f);

    // 0.6 gives 0.6*1.3+0.35 = 1.13 m, which changes the distance and so rewrites the clip.
    f.mapping.setParameter(kHDistance, 0.6f);
    EXPECT_NEAR(f.mapping.settings().hornMicDistanceM, 1.13, 1e-6);
    EXPECT_FLOAT_EQ(f.mapping.getParameter(kHornAmplitudeClip), 0.8507984f);
    // The mic-2 factor is v*0.4-0.2, so 0.2575 gives -0.097 and mic 2 sits at 1.13*0.903, about
    // 1.020 m.
    const double factor = 0.2575f * 0.4 - 0.2;
    EXPECT_NEAR(f.mapping.settings().hornMic2DistanceM, (1.0 + factor) * f32(0.6f * 1.3 + 0.35),
                1e-9);

    // The second mic never comes nearer than 0.3 m.
    f.mapping.setParameter(kHDistance, 0.0f);
    // HDistance 0 gives 0.35 m and a mic-2 factor of 0 gives -0.2, so 0.28 m, which the floor
    // raises to 0.3 m.
    f.mapping.setParameter(kHornMic2Distance, 0.0f);
    EXPECT_NEAR(f.mapping.settings().hornMic2DistanceM, 0.3, 1e-12);
}

TEST(ParameterMapping, SizeRewritesTheRoomSettingsOnlyWhenItsPositionChanges)
{
    // All rows share one fixture, so each row must move Size to a new position. The values 0,
    // 0.25, 0.5, 0.75 and 1 decode to positions 0..4; for example, 0.25*4+0.5 = 1.5 truncates to
    // 1.
    DoorFixture f;
    struct SizeRow
    {
        float v;
        float roomSize, virtualSize;
        double roomEngine, virtualEngine;
    };
    const SizeRow rows[] = {
        {0.0f, 0.193426f, 0.371357f, 0.6, 0.7}, {0.25f, 0.306573f, 0.441384f, 0.7, 0.85},
        {0.5f, 0.386852f, 0.5f, 0.8, 1.0},      {0.75f, 0.449122f, 0.462f, 0.9, 0.9},
        {1.0f, 0.5f, 0.419518f, 1.0, 0.8},
    };
    for (const SizeRow& row : rows)
    {
        SCOPED_TRACE(row.v);
        f.host.clear();
        f.mapping.setParameter(kSize, row.v);
        const std::vector<RecordingHost::Call> expected = {
            {kEarlyReflRoomSize, row.roomSize}, {kEarlyReflVirtualRoomSize, row.virtualSize}};
        // Each position change writes exactly the two early-reflection sizes through automate,
        // room size first and then virtual size.
        EXPECT_EQ(f.host.automated, expected);
        EXPECT_NEAR(f.mapping.settings().earlyReflRoomSize, row.roomEngine, 1e-3);
        EXPECT_NEAR(f.mapping.settings().earlyReflVirtualRoomSize, row.virtualEngine, 1e-3);
    }
    f.host.clear();
    // 0.9*4+0.5 = 4.1 truncates to 4, the same position as 1.0, so nothing is written.
    f.mapping.setParameter(kSize, 0.9f); // still size 5
    EXPECT_TRUE(f.host.automated.empty());

    // Callers that bypass the door still land inside the table.
    EXPECT_EQ(roomSizePreset(-4).roomSize, 0.193426f);
    EXPECT_EQ(roomSizePreset(0).roomSize, 0.193426f);
    EXPECT_EQ(roomSizePreset(6).roomSize, 0.5f);
    f.host.clear();
    // A huge size goes through the same clamp and writes the size-5 virtual room value.
    f.mapping.applySize(1 << 30);
    EXPECT_EQ(f.host.automated.back(), (RecordingHost::Call{kEarlyReflVirtualRoomSize, 0.419518f}));
}

TEST(ParameterMapping, SetupSettingsAreWrittenInTheirOrderThroughTheDoor)
{
    DoorFixture f;
    // The Mono entry's eight values go out through automate in a fixed order, and each lands in
    // both the stored value and the engine setting.
    f.mapping.applySetupSettings(kSetupPresets[5]); // Mono
    const std::vector<RecordingHost::Call> expected = {
        {kBypassSpeakers, 0.0f},   {kHornMic1Angle, 0.5f},   {kHornMic2Angle, 0.71f},
        {kHornMic2Distance, 0.5f}, {kHornMic2Gain, 0.0f},    {kHornGain, 0.5f},
        {kHornMic1Panorama, 0.5f}, {kHornMic2Panorama, 0.5f}};
    EXPECT_EQ(f.host.automated, expected);
    EXPECT_EQ(f.mapping.getParameter(kHornMic2Gain), 0.0f);
    EXPECT_EQ(f.mapping.settings().hornMic2Gain, 0.0);
    EXPECT_EQ(f.mapping.getParameter(kHornMic1Panorama), 0.5f);

    f.host.clear();
    f.mapping.applySetupSettings(kSetupPresets[0]); // AmpOnly
    // AmpOnly sets BypassSpeakers to a value that decodes to ampOnly 1.
    EXPECT_EQ(f.mapping.settings().ampOnly, 1);
}

TEST(ParameterMapping, InitialValuesMatchSetupOneAndSizeOne)
{
    DoorFixture f;
    // Checked against values listed elsewhere for Setup position 1 and Size 1: mic-2 distance
    // 0.2575 and room size 0.193426, which decodes to about 0.6.
    f.mapping.applyInitialValues();
    EXPECT_FLOAT_EQ(f.mapping.getParameter(kHornMic2Distance), 0.2575f);
    EXPECT_FLOAT_EQ(f.mapping.getParameter(kEarlyReflRoomSize), 0.193426f);
    EXPECT_EQ(f.mapping.getParameter(kReserved33), 1.0f);
    EXPECT_EQ(f.mapping.settings().midiChannel, 17);
    EXPECT_NEAR(f.mapping.settings().earlyReflRoomSize, 0.6, 1e-3);
    // 0.35 m is distance(0).
    EXPECT_NEAR(f.mapping.settings().drumMicDistanceM, 0.35, 1e-6);
    // The internal defaults name the fixed Amplitude Clip, not the one
    // HDistance would give (HDistance 0.5 leaves the distance at 1 m).
    EXPECT_FLOAT_EQ(f.mapping.getParameter(kHornAmplitudeClip), 0.795879f);
}

namespace
{

// The door in front of a real engine, as the effect wires them: the engine
// reaches the door through its EngineHost side.
struct EngineFixture
{
    EngineFixture()
    {
        // Set before anything writes, because the engine's writes travel through the host to this
        // mapping.
        host.mapping = &mapping;
        mapping.applyInitialValues();
        engine.initialise();
        // Clearing after initialise means each test sees only the calls it causes.
        host.clear();
    }

    // Runs blocks until the update machine is idle again.
    void drain()
    {
        // Capped at 1000 blocks of 512 silent frames, so an update machine that never settles
        // fails the test instead of hanging it.
        for (int block = 0; block < 1000; ++block)
        {
            // Idle means no pending update flags and no fade in progress. The check comes before
            // each block, so an engine that is already idle runs no block.
            if (engine.pendingUpdates() == 0 && engine.fadeState() == FadeState::Idle) return;
            engine.beginBlock();
            for (int i = 0; i < 512; ++i)
                engine.processFrame(0.0, 0.0);
            engine.endBlock();
        }
        FAIL() << "update machine never settled";
    }

    // Members are built in declaration order, so mapping is constructed after the host and engine
    // it is given.
    RecordingHost host;
    RotaryEngine engine{&mapping};
    ParameterMapping mapping{host, &engine};
};

} // namespace

TEST(ParameterMappingEngine, ChangesRequestTheirStatedUpdates)
{
    constexpr std::uint32_t g1 = kGeometryMic1, g2 = kGeometryMic2, gh = kGeometryHornSource,
                            gd = kGeometryDrumMic, gs = kGeometryDrumSource, n = kNetworkPending,
                            r = kRoomPending;
    struct FlagRow
    {
        int index;
        float v;
        std::uint32_t flags;
    };
    // Each value differs from the initial one, so edge-triggered rows fire.
    const FlagRow rows[] = {
        {kCPUmode, 1.0f, kResetPending},
        {kSetup, 0.6f, kSetupPending | n},
        {kHDistance, 0.6f, g1 | g2 | gs | gh | n},
        {kDDistance, 0.6f, gd | gs | gh | n},
        {kHornMic1Angle, 0.3f, g1 | gs | gh | n},
        {kHornMic2Angle, 0.3f, g2 | gs | gh | n},
        {kHornMic2Distance, 0.3f, g1 | g2 | gs | gh | n},
        {kHornFmRadius, 0.3f, n},
        {kHornAttenuation, 0.3f, g1 | g2 | gh | n},
        {kHornFlip, 1.0f, g1 | g2 | gh | n},
        {kDrumMic1Angle, 0.3f, gd | gs | gh | n},
        {kDrumFmRadius, 0.3f, n},
        {kDrumAttenuation, 0.3f, gd | gs | n},
        {kHornOpenBackMode, 1.0f, g1 | g2 | gh},
        {kDrumToTubeFeedback, 0.3f, n},
        {kHornToDrumFeedback, 0.3f, n},
        {kUnusedNetworkValue, 0.3f, n},
        {kDrumFlip, 1.0f, gd | gs | n},
        {kHornAttenuationDistance, 0.3f, g1 | g2 | gh | n},
        {kDrumAttenuationDistance, 0.3f, gd | gs | gh | n},
        {kHornAttDecayExp, 0.3f, g1 | g2 | gh | n},
        {kDrumAttDecayExp, 0.3f, gd | gs | n},
        {kHornAmRadius, 0.3f, g1 | g2 | gh | n},
        {kDrumAmRadius, 0.3f, gd | gs | n},
        {kEarlyReflRoomSize, 0.3f, r},
        {kEarlyReflVirtualRoomSize, 0.3f, r},
        {kEarlyReflLrDelay, 0.3f, r},
        {kEarlyReflMainCutoff, 0.3f, r},
        {kEarlyReflXCutoff, 0.3f, r},
        {kSize, 1.0f, r},
        // Applied at once or at the next block start, without a fade.
        {kBottom, 0.3f, 0},
        {kColor, 0.3f, 0},
        {kHHPF, 0.3f, 0},
        {kDLPF, 0.3f, 0},
        {kHSlowSpd, 0.3f, 0},
        {kHornGain, 0.3f, 0},
        {kHornMic1Panorama, 0.3f, 0},
        {kHornRay1Front, 0.3f, 0},
        {kHornFilterSaturation, 0.3f, 0},
        {kSlowSampleVolume, 0.3f, 0},
        {kDrumSplitterFrequency, 0.3f, 0},
        {kBypassSpeakers, 1.0f, 0},
        {kHornAmplitudeClip, 0.3f, 0},
    };
    // Each row runs in a fresh fixture and must raise exactly the listed set of flags, no more and
    // no fewer.
    for (const FlagRow& row : rows)
    {
        SCOPED_TRACE(describe(row.index, row.v));
        EngineFixture f;
        ASSERT_EQ(f.engine.pendingUpdates(), 0u);
        f.mapping.setParameter(row.index, row.v);
        EXPECT_EQ(f.engine.pendingUpdates(), row.flags);
    }
    // Every other index requests nothing, whatever it changes.
    EngineFixture f;
    // All remaining indices share one fixture. Each is pushed across 0.5 away from its current
    // value (0.9 if below 0.5, else 0.1), so the write is a real change, and still no flag may be
    // raised.
    for (int index = 0; index < kNumIndices; ++index)
    {
        const bool listed = std::any_of(std::begin(rows), std::end(rows),
                                        [index](const FlagRow& row) { return row.index == index; });
        if (listed) continue;
        const float v = f.mapping.getParameter(index) < 0.5f ? 0.9f : 0.1f;
        SCOPED_TRACE(describe(index, v));
        f.mapping.setParameter(index, v);
        EXPECT_EQ(f.engine.pendingUpdates(), 0u);
    }
}

TEST(ParameterMappingEngine, EdgeTriggeredSettingsRequestNothingWhenTheirPositionStays)
{
    struct SameRow
    {
        int index;
        float v; // decodes like the initial value
    };
    // Each value decodes like the initial one. Setup 0.28*5+0.5 = 1.9 stays at position 1, Size
    // 0.1*4+0.5 = 0.9 stays at 0, HDistance 0.5 stays 1.0 m, and DDistance 0 stays 0.35 m.
    const SameRow rows[] = {
        {kCPUmode, 0.4f}, {kSetup, 0.28f}, {kSize, 0.1f}, {kHDistance, 0.5f}, {kDDistance, 0.0f}};
    for (const SameRow& row : rows)
    {
        SCOPED_TRACE(describe(row.index, row.v));
        EngineFixture f;
        f.mapping.setParameter(row.index, row.v);
        EXPECT_EQ(f.engine.pendingUpdates(), 0u);
        // Nothing is written back through automate either.
        EXPECT_TRUE(f.host.automated.empty());
    }
}

TEST(ParameterMappingEngine, SetupPositionIsAppliedBehindTheFadeThroughTheDoor)
{
    EngineFixture f;
    f.mapping.setParameter(kSetup, 0.3f);  // position 2: 0.3*5 + 0.5 is 2.0 in single precision
    EXPECT_TRUE(f.host.automated.empty()); // nothing until the output is faded
    // Runs blocks until the pending setup update has been applied and the fade has finished.
    f.drain();
    const std::vector<RecordingHost::Call> expected = {
        {kBypassSpeakers, 0.0f},      {kHornMic1Angle, 0.35f},  {kHornMic2Angle, 0.64f},
        {kHornMic2Distance, 0.3275f}, {kHornMic2Gain, 0.5f},    {kHornGain, 0.5f},
        {kHornMic1Panorama, 0.0f},    {kHornMic2Panorama, 1.0f}};
    // Position 2's eight values arrive in the same order that applySetupSettings uses for Mono.
    EXPECT_EQ(f.host.automated, expected);
    EXPECT_NEAR(f.engine.setupGain(), 1.25892541179, 1e-9);

    // Position 0 turns the speakers off; position 5 silences mic 2.
    f.host.clear();
    // Each setup change is drained before the next one, so each is applied separately.
    f.mapping.setParameter(kSetup, 0.0f);
    f.drain();
    EXPECT_TRUE(f.engine.ampOnly());
    f.mapping.setParameter(kSetup, 1.0f);
    f.drain();
    EXPECT_FALSE(f.engine.ampOnly());
    // Position 5 takes the Mono values: mic-2 gain 0 and centred panorama.
    EXPECT_EQ(f.mapping.getParameter(kHornMic2Gain), 0.0f);
    EXPECT_EQ(f.mapping.getParameter(kHornMic1Panorama), 0.5f);
}

TEST(ParameterMappingEngine, FullResetReachesTheDoor)
{
    EngineFixture f;
    f.mapping.setParameter(kHDistance, 0.6f);
    f.mapping.setParameter(kLever, 0.4f);
    // Draining first settles the HDistance and lever writes, and clearing afterwards leaves only
    // what the reset does in the records.
    f.drain();
    f.host.clear();
    // resume leads the engine into a full reset, which the second drain carries through.
    f.engine.resume();
    f.drain();
    // The reset re-derived the Amplitude Clip from HDistance through the door.
    ASSERT_FALSE(f.host.automated.empty());
    // The clip is the first dependent write, with the same value HDistance 0.6 gave in the
    // mapping-only reset test.
    EXPECT_EQ(f.host.automated[0].index, kHornAmplitudeClip);
    EXPECT_FLOAT_EQ(f.mapping.getParameter(kHornAmplitudeClip), 0.8507984f);
}
