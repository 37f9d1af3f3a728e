// The main panel's controls: rectangles, bitmaps, tags and tuning values.
#include "editor/PanelLayout.h"

#include "editor/DisplayFormatting.h"
#include "resources/ArtworkIds.h"

namespace panel
{

// Displays are 52 x 11, 4 pixels left of the knob and 49 below its top;
// the second one 11 pixels lower still.
CRect displayRect(const CRect& knob)
{
    return CRect(knob.left - 4, knob.top + 49, knob.left + 48, knob.top + 60);
}

CRect secondDisplayRect(const CRect& knob)
{
    return displayRect(knob).offset(0, 11);
}

namespace
{
using namespace display;

// Time-curve positions of 0.5 s and 2.0 s (0.1 * 100^v).
constexpr float kHalfSecond = 0.349485f;
constexpr float kTwoSeconds = 0.650514f;
} // namespace

const KnobSpec kHornKnobs[7] = {
    {17, {20, 53, 64, 97}, 0.1f, 0.4f, 0.01f, 0, 0.0f, 1.0f, speedText, nullptr},
    {18, {65, 53, 109, 97}, 0.6f, 0.4f, 0.01f, 0, 0.0f, 1.0f, speedText, nullptr},
    {19, {134, 53, 178, 97}, kHalfSecond, 0.25f, 0.05f, 0, 0.0f, 1.0f, inertiaText, nullptr},
    {20, {179, 53, 223, 97}, kHalfSecond, 0.25f, 0.05f, 0, 0.0f, 1.0f, inertiaText, nullptr},
    {21, {248, 53, 292, 97}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, distanceText, nullptr},
    {22, {293, 53, 337, 97}, 0.0f, 0.25f, 0.05f, 0, 0.0f, 1.0f, hornHighPassText, nullptr},
    {23, {338, 53, 382, 97}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, levelText, nullptr},
};

const KnobSpec kMiddleKnobs[12] = {
    {5, {16, 202, 60, 246}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, levelText, nullptr},
    {6, {74, 202, 118, 246}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, eqText, nullptr},
    {7, {119, 202, 163, 246}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, eqText, nullptr},
    {8, {164, 202, 208, 246}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, eqText, nullptr},
    {9, {209, 202, 253, 246}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, eqText, nullptr},
    {10, {269, 202, 313, 246}, 0.25f, 0.18f, 0.1f, 6, 0.2f, 0.7f, setupText1, setupText2},
    {11, {20, 303, 64, 347}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, levelText, nullptr},
    {12, {65, 303, 109, 347}, 0.5f, 0.125f, 0.333334f, 3, 0.4f, 0.6f, ampTypeText, nullptr},
    {13, {110, 303, 154, 347}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, driveText, nullptr},
    {14, {178, 303, 222, 347}, 0.5f, 0.25f, 0.2f, 5, 0.3f, 0.7f, roomSizeText, nullptr},
    {15, {222, 303, 266, 347}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, colorText, nullptr},
    {16, {268, 303, 312, 347}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, levelText, nullptr},
};

const KnobSpec kDrumKnobs[7] = {
    {24, {20, 445, 64, 489}, 0.1f, 0.4f, 0.01f, 0, 0.0f, 1.0f, speedText, nullptr},
    {25, {65, 445, 109, 489}, 0.6f, 0.4f, 0.01f, 0, 0.0f, 1.0f, speedText, nullptr},
    {26, {134, 445, 178, 489}, kTwoSeconds, 0.25f, 0.05f, 0, 0.0f, 1.0f, inertiaText, nullptr},
    {27, {179, 445, 223, 489}, kTwoSeconds, 0.25f, 0.05f, 0, 0.0f, 1.0f, inertiaText, nullptr},
    {28, {248, 445, 292, 489}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, distanceText, nullptr},
    {29, {293, 445, 337, 489}, 1.0f, 0.25f, 0.05f, 0, 0.0f, 1.0f, drumLowPassText, nullptr},
    {30, {338, 445, 382, 489}, 0.5f, 0.25f, 0.05f, 0, 0.0f, 1.0f, levelText, nullptr},
};

const ControlSpec kLever = {2, {330, 149, 385, 335}, artwork::kSpeedLever};
const ControlSpec kSpeedButton = {3, {330, 348, 357, 384}, artwork::kSpeedButton};
const ControlSpec kStopButton = {4, {359, 347, 385, 383}, artwork::kStopButton};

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

const ControlSpec kMidiRocker = {kMidiRockerTag, {38, 536, 69, 550}, artwork::kRocker};
const ControlSpec kMidiChannelDisplay = {35, {6, 536, 36, 550}, artwork::kMidiChannel};
const ControlSpec kBypassButton = {0, {340, 536, 398, 550}, artwork::kBypassButton};
const ControlSpec kCpuModeButton = {1, {195, 536, 335, 550}, artwork::kCpuModeButton};
const ControlSpec kModIndicator = {kModIndicatorTag, {129, 536, 185, 550}, artwork::kModIndicator};
const ControlSpec kSustainIndicator = {
    kSustainIndicatorTag, {68, 536, 130, 550}, artwork::kSustainIndicator};

} // namespace panel
