#pragma once

// Painters of every bitmap. Each draws one frame of its strip with the
// frame's top-left corner at the origin of cr; the frame index selects the
// state (pointer angle, lever position, lit or unlit, hovered or pressed).

#include "Paint.h"

// Colours every picture shares, so that controls sit seamlessly on the panel.
namespace palette
{
constexpr Rgb kPlate = hex(0xb4b6b8);   // brushed aluminium
constexpr Rgb kField = hex(0x26282b);   // dark sections the knobs sit in
constexpr Rgb kConsole = hex(0x161514); // the two bar rows at the bottom
constexpr Rgb kIvory = hex(0xe9e2d0);   // printed labels on dark ground
constexpr Rgb kEngrave = hex(0x2b2c2e); // labels cut into the plate
constexpr Rgb kAmber = hex(0xffb347);   // lit displays and highlights
constexpr Rgb kRed = hex(0xe23a2c);
constexpr Rgb kGreen = hex(0x4fe06a);
constexpr Rgb kDimText = hex(0x8a867d);
} // namespace palette

void paintBackground(cairo_t* cr, int frame);
void paintAbout(cairo_t* cr, int frame);

void paintKnob(cairo_t* cr, int frame);
void paintLever(cairo_t* cr, int frame);
void paintStopButton(cairo_t* cr, int frame);
void paintSpeedButton(cairo_t* cr, int frame);
void paintMarkerTrack(cairo_t* cr, int frame);
void paintHornBand(cairo_t* cr, int frame);
void paintDrumBand(cairo_t* cr, int frame);

void paintBypass(cairo_t* cr, int frame);
void paintCpuMode(cairo_t* cr, int frame);
void paintModIndicator(cairo_t* cr, int frame);
void paintSustainIndicator(cairo_t* cr, int frame);
void paintMidiChannel(cairo_t* cr, int frame);
void paintRocker(cairo_t* cr, int frame);
void paintStoreArrow(cairo_t* cr, int frame);
void paintRecallArrow(cairo_t* cr, int frame);
void paintBankLabel(cairo_t* cr, int frame);
void paintPresetLabel(cairo_t* cr, int frame);
void paintManualButton(cairo_t* cr, int frame);
