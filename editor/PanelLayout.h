#pragma once

#include "gui/CParamDisplay.h"
#include "gui/GuiTypes.h"
#include "resources/ArtworkIds.h"

#include <cstdint>

// Where every control of the main panel sits, what it draws with and how it
// is tuned. Coordinates are window pixels of the 401 x 570 editor
// (left, top, right, bottom); bitmaps are embedded resource numbers.
namespace panel
{

constexpr int kBackgroundBitmap = artwork::kPanel;
constexpr CCoord kEditorWidth = 401;
constexpr CCoord kEditorHeight = 570;

// Tags of the controls that show no parameter.
constexpr int32_t kHornMarkerTag = 142;
constexpr int32_t kDrumMarkerTag = 143;
constexpr int32_t kSustainIndicatorTag = 144;
constexpr int32_t kModIndicatorTag = 145;
constexpr int32_t kAboutZoneTag = 147;
constexpr int32_t kMidiRockerTag = 148;

// Every knob turns the same film strip: 101 frames of 44 pixels.
constexpr int kKnobStripBitmap = artwork::kKnobStrip;
constexpr int32_t kKnobFrames = 101;
constexpr CCoord kKnobFrameHeight = 44;
constexpr float kKnobWheelFineFactor = 0.2f;

struct KnobSpec
{
    int32_t tag; // the parameter index (param::Index)
    CRect rect;
    float resetValue;
    float dragScale;
    float wheelStep;
    int32_t stepCount; // 0: continuous over the whole strip
    float stepRangeStart;
    float stepRangeEnd;
    CParamDisplayValueToStringProc text;
    // Only Setup shows a second word, on a display below the first.
    CParamDisplayValueToStringProc secondText;
};

// The value display under a knob, and the second one under it.
CRect displayRect(const CRect& knob);
CRect secondDisplayRect(const CRect& knob);

// Knobs in build order: the horn row, then (after the lever column) the
// two middle rows, then the drum row.
extern const KnobSpec kHornKnobs[7];
extern const KnobSpec kMiddleKnobs[12];
extern const KnobSpec kDrumKnobs[7];

struct ControlSpec
{
    int32_t tag; // a parameter index (param::Index), or one of the tags above
    CRect rect;
    int bitmap;
};

// Lever column.
extern const ControlSpec kLever;
constexpr float kLeverDragTop = 38.0f;
constexpr float kLeverDragBottom = 152.0f;
constexpr float kLeverWheelStep = 0.15f;
constexpr float kLeverWheelFineFactor = 0.1f;
constexpr float kLeverResetValue = 0.0f;
extern const ControlSpec kSpeedButton;
constexpr CCoord kSpeedButtonFrameHeight = 36;
extern const ControlSpec kStopButton;

// Rotor markers: the band starts a band's width left of the groove.
struct MarkerSpec
{
    ControlSpec control; // bitmap: the groove (the control's background)
    int highlightBitmap;
    CPoint highlightStart;
    float markerPhase;
    int trackWidth;
};
extern const MarkerSpec kHornMarker;
extern const MarkerSpec kDrumMarker;

// The title band; its picture covers the panel down to the bar rows.
extern const ControlSpec kAboutZone;
constexpr CRect kAboutPictureRect{0, 0, 400, 533};
constexpr CPoint kAboutVersionAt{258, 181};

// Upper bar row.
extern const ControlSpec kMidiRocker;
constexpr int kMidiRockerFrames = 5;
extern const ControlSpec kMidiChannelDisplay;
extern const ControlSpec kBypassButton;
extern const ControlSpec kCpuModeButton;
extern const ControlSpec kModIndicator;
extern const ControlSpec kSustainIndicator;

} // namespace panel
