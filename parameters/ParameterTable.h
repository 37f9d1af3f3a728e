#pragma once

#include <cstdint>
#include <span>

// One index space for every setting: 0..35 are the host parameters (the host
// sees exactly these, presets store them), 37..119 the internal settings of
// the acoustic model. Values are normalised 0..1 floats.
namespace param
{

inline constexpr int kNumHostParams = 36;
inline constexpr int kNumIndices = 120;
inline constexpr int kMaxNameLength = 29; // longest name, without its terminator

enum Index : int
{
    // Host parameters.
    kBypass = 0,
    kCPUmode = 1,
    kLever = 2,
    kSpeed = 3,
    kStop = 4,
    kMech = 5,
    kBottom = 6,
    kLoMid = 7,
    kPresence = 8,
    kTopShlf = 9,
    kSetup = 10,
    kInput = 11,
    kType = 12,
    kDrive = 13,
    kSize = 14,
    kColor = 15,
    kAmount = 16,
    kHSlowSpd = 17,
    kHFastSpd = 18,
    kHAccel = 19,
    kHDecel = 20,
    kHDistance = 21,
    kHHPF = 22,
    kHGain = 23,
    kDSlowSpd = 24,
    kDFastSpd = 25,
    kDAccel = 26,
    kDDecel = 27,
    kDDistance = 28,
    kDLPF = 29,
    kDGain = 30,
    kReserved31 = 31,
    kReserved32 = 32,
    kReserved33 = 33,
    kReserved34 = 34,
    kMIDIchl = 35,

    // Internal settings of the acoustic model.
    kHornGain = 37,
    kHornMic1Angle = 38,
    kHornMic1Panorama = 39,
    kHornMic2Angle = 40,
    kHornMic2Distance = 41,
    kHornMic2Panorama = 42,
    kHornMic2Gain = 43,
    kHornFmRadius = 44,
    kHornAttenuation = 45,
    kHornRay1Front = 46,
    kHornRay2BackSides = 47,
    kHornRay3BackRight = 48,
    kHornRay4BackLeft = 49,
    kHornRay5Lbr = 50,
    kHornRay6Rbl = 51,
    kHornRays7to10Misc = 52,
    kHornLpfCutLow = 53,
    kHornLpfCutHigh = 54,
    kHornReflectionCoeff = 55,
    kHornZAxisRays = 56,
    kHornFlip = 58,
    kHornReflectionLpf = 60,
    kDrumGain = 61,
    kDrumMic1Angle = 62,
    kDrumMic1Pan = 63,
    kDrumFmRadius = 68,
    kDrumAttenuation = 69,
    kDrumReflectionCoeff = 70,
    kHornOpenBackMode = 72,
    kDrumOpenBackMode = 73,
    kAmpPostDriveGain = 74,
    kBrToTubeMicGain = 75,
    kBrToDrumMicGain = 76,
    kDrumToTubeFeedback = 77,
    kHornToDrumFeedback = 78,
    kUnusedNetworkValue = 79,
    kDrumFlip = 80,
    kDrumRay1Front = 85,
    kDrumRay2BackSides = 86,
    kDrumLpfCutLow = 87,
    kDrumLpfCutHigh = 88,
    kDrumReflectionLpf = 89,
    kHornAttenuationDistance = 90,
    kDrumAttenuationDistance = 91,
    kHornStaticRay = 92,
    kHornAttDecayExp = 93,
    kDrumAttDecayExp = 94,
    kDrumStaticRay = 95,
    kHornAmRadius = 96,
    kDrumAmRadius = 97,
    kHornFilterSaturation = 98,
    kEarlyReflRoomSize = 99,
    kEarlyReflVirtualRoomSize = 100,
    kEarlyReflLrDelay = 101,
    kSlowSampleVolume = 102,
    kFastSampleVolume = 103,
    kAccelSampleVolume = 104,
    kDecelSampleVolume = 105,
    kEarlyReflMainCutoff = 106,
    kEarlyReflXCutoff = 107,
    kSlowSpeedButton = 109,
    kDrumFilterSaturation = 110,
    kDrumStaticFilterCutoff = 111,
    kHornStaticFilterCutoff = 112,
    kDrumRay3BackLeft = 113,
    kDrumRay4BackRight = 114,
    kDrumSampleVolume = 115,
    kDrumSplitterFrequency = 116,
    kDrumLpStaticGain = 117,
    kBypassSpeakers = 118,
    kHornAmplitudeClip = 119,
};

// One assignment of the constructor's internal-defaults sequence.
struct Assignment
{
    int index;
    float value;
};

// The text getParameterName reports: "" for indices without a name, for
// negative indices and for indices above 119. Never null.
const char* name(int index) noexcept;

// True where setParameter keeps the value and getParameter returns it: every
// host parameter and every internal setting. False for the indices without a
// setting, for "Drum Open Back Mode" (named but inert) and outside 0..119.
bool isStored(int index) noexcept;

// Host parameters that are written into all 32 preset slots whenever they
// change, so that selecting a preset never alters them.
bool isGlobal(int index) noexcept;

// Reserved host parameters 31..34: stored only, no name, no display.
bool isReserved(int index) noexcept;

// Default of a host parameter (factory preset 0); 0 outside 0..35.
float hostDefault(int index) noexcept;

// The value the constructor gives an internal setting (for Setup position 1
// and Size 1); 0 for indices without one.
float fixedValue(int index) noexcept;

// Values of the reserved parameters 31..34 before preset 0 is selected.
inline constexpr float kReservedInitial[4] = {0.5f, 0.5f, 1.0f, 0.5f};

// Number of positions of a stepped host parameter (2 for a switch), 0 for a
// continuous one.
int positions(int index) noexcept;

// The constructor's internal-defaults step, replayed through setParameter in
// this order: host parameters 1..30 at their defaults, every internal setting
// at its fixed value, then MIDIchl and last Bypass. The reserved parameters
// are not part of it: the constructor gives them their own initial values.
std::span<const Assignment> internalDefaults() noexcept;

} // namespace param
