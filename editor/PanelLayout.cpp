// The main panel's controls: rectangles, bitmaps, tags and tuning values.
#include "editor/PanelLayout.h"

#include "editor/DisplayFormatting.h"
#include "parameters/ParameterTable.h"
#include "resources/ArtworkIds.h"

namespace panel
{

// Displays are 52 x 11, 4 pixels left of the knob and 49 below its top;
// the second one 11 pixels lower still.
CRect displayRect(const CRect& knob)
{
    // Only the knob's left and top are used. The horn slow-speed knob at (20, 53) gets (16, 102,
    // 68, 113).
    return CRect(knob.left - 4, knob.top + 49, knob.left + 48, knob.top + 60);
}

CRect secondDisplayRect(const CRect& knob)
{
    // For Setup, the first display (265, 251, 317, 262) becomes (265, 262, 317, 273), directly
    // below it.
    return displayRect(knob).offset(0, 11);
}

namespace
{
using namespace display;
// Knob tags are parameter indices.
using namespace param;

// Time-curve positions of 0.5 s and 2.0 s (0.1 * 100^v).
constexpr float kHalfSecond = 0.349485f;
// Traced through the curve: 0.1 * 100^0.349485 = 0.1 * 5 = 0.5 s, and 0.1 * 100^0.650514 = 0.1 *
// 20 = 2.0 s.
constexpr float kTwoSeconds = 0.650514f;
} // namespace

// Fields follow KnobSpec's order. The horn speeds reset to 0.1 and 0.6 with a fine 0.01 wheel
// step, and its times reset to half a second.
const KnobSpec kHornKnobs[7] = {
    {kHSlowSpd, {20, 53, 64, 97}, 0.1f, 0.4f, 0.01f, 0, 0.0f, 1.0f, speedText, nullptr},
    {kHFastSpd, {65, 53, 109, 97}, 0.6f, 0.4f, 0.01f, 0, 0.0f, 1.0f, speedText, nullptr},
    {kHAccel, {134, 53, 178, 97}, kHalfSecond, 0.25f, 0.05f, 0, 0.0f, 1.0f, inertiaText, nullptr},
    {kHDecel, {179, 53, 223, 97}, kHalfSecond, 0.25f, 0.05f, 0, 0.0f, 1.0f, inertiaText, nullptr},
    {kHDistance, {248, 53, 292, 97}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, distanceText, nullptr},
    {kHHPF, {293, 53, 337, 97}, 0.0f, 0.25f, 0.05f, 0, 0.0f, 1.0f, hornHighPassText, nullptr},
    {kHGain, {338, 53, 382, 97}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, levelText, nullptr},
};

// Setup, Type and Size are stepped, with 6, 3 and 5 steps over 0.2..0.7, 0.4..0.6 and 0.3..0.7;
// only Setup fills secondText. The other nine knobs are continuous and reset to 0.5.
const KnobSpec kMiddleKnobs[12] = {
    {kMech, {16, 202, 60, 246}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, levelText, nullptr},
    {kBottom, {74, 202, 118, 246}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, eqText, nullptr},
    {kLoMid, {119, 202, 163, 246}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, eqText, nullptr},
    {kPresence, {164, 202, 208, 246}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, eqText, nullptr},
    {kTopShlf, {209, 202, 253, 246}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, eqText, nullptr},
    {kSetup, {269, 202, 313, 246}, 0.25f, 0.18f, 0.1f, 6, 0.2f, 0.7f, setupText1, setupText2},
    {kInput, {20, 303, 64, 347}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, levelText, nullptr},
    {kType, {65, 303, 109, 347}, 0.5f, 0.125f, 0.333334f, 3, 0.4f, 0.6f, ampTypeText, nullptr},
    {kDrive, {110, 303, 154, 347}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, driveText, nullptr},
    {kSize, {178, 303, 222, 347}, 0.5f, 0.25f, 0.2f, 5, 0.3f, 0.7f, roomSizeText, nullptr},
    {kColor, {222, 303, 266, 347}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, colorText, nullptr},
    {kAmount, {268, 303, 312, 347}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, levelText, nullptr},
};

// The layout matches the horn row, 392 pixels lower. The drum times reset to two seconds and its
// low-pass to 1.0.
const KnobSpec kDrumKnobs[7] = {
    {kDSlowSpd, {20, 445, 64, 489}, 0.1f, 0.4f, 0.01f, 0, 0.0f, 1.0f, speedText, nullptr},
    {kDFastSpd, {65, 445, 109, 489}, 0.6f, 0.4f, 0.01f, 0, 0.0f, 1.0f, speedText, nullptr},
    {kDAccel, {134, 445, 178, 489}, kTwoSeconds, 0.25f, 0.05f, 0, 0.0f, 1.0f, inertiaText, nullptr},
    {kDDecel, {179, 445, 223, 489}, kTwoSeconds, 0.25f, 0.05f, 0, 0.0f, 1.0f, inertiaText, nullptr},
    {kDDistance, {248, 445, 292, 489}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, distanceText, nullptr},
    {kDLPF, {293, 445, 337, 489}, 1.0f, 0.25f, 0.05f, 0, 0.0f, 1.0f, drumLowPassText, nullptr},
    {kDGain, {338, 445, 382, 489}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, levelText, nullptr},
};

const ControlSpec kLever = {param::kLever, {330, 149, 385, 335}, artwork::kSpeedLever};
const ControlSpec kSpeedButton = {param::kSpeed, {330, 348, 357, 384}, artwork::kSpeedButton};
const ControlSpec kStopButton = {param::kStop, {359, 347, 385, 383}, artwork::kStopButton};

// The band starts 120 pixels left of the groove, and the track is 298 wide, which is the groove's
// 389 - 91.
const MarkerSpec kHornMarker = {{kHornMarkerTag, {91, 12, 389, 24}, artwork::kHornMarkerGroove},
                                artwork::kHornMarkerLight,
                                {-120, 0},
                                0.5f,
                                298};
const MarkerSpec kDrumMarker = {{kDrumMarkerTag, {91, 404, 389, 416}, artwork::kDrumMarkerGroove},
                                artwork::kDrumMarkerLight,
                                {-120, 0},
                                0.5f,
                                298};

const ControlSpec kAboutZone = {kAboutZoneTag, {12, 156, 187, 178}, artwork::kAbout};

// All six bar controls span y 536 to 550. The rocker and the two lamps carry panel tags; the other
// three carry parameter indices.
const ControlSpec kMidiRocker = {kMidiRockerTag, {38, 536, 69, 550}, artwork::kRocker};
const ControlSpec kMidiChannelDisplay = {param::kMIDIchl, {6, 536, 36, 550}, artwork::kMidiChannel};
const ControlSpec kBypassButton = {param::kBypass, {340, 536, 398, 550}, artwork::kBypassButton};
const ControlSpec kCpuModeButton = {param::kCPUmode, {195, 536, 335, 550}, artwork::kCpuModeButton};
const ControlSpec kModIndicator = {kModIndicatorTag, {129, 536, 185, 550}, artwork::kModIndicator};
const ControlSpec kSustainIndicator = {
    kSustainIndicatorTag, {68, 536, 130, 550}, artwork::kSustainIndicator};

} // namespace panel
