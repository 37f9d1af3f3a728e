#pragma once

#include "engine/BiquadFilter.h"

#include <array>

// Colour data of the rotating horn and drum, kept apart from the code that
// reads it.

// One filter section of a table: centre or corner frequency, quality factor
// and (for peaks and shelves) gain.
struct FilterSetting
{
    double frequencyHz;
    double q;
    double gainDb;
};

// Horn directivity: a Peak filter per 10° of mouth angle, 0° = facing the
// listener; entry 36 − k equals entry k.
inline constexpr int kHornDirectivitySteps = 36;
extern const std::array<FilterSetting, kHornDirectivitySteps> kHornDirectivity;

// Horn reflection colour: HighShelf gain per 20° (6 kHz, Q 0.7 throughout).
inline constexpr int kHornReflectionSteps = 18;
inline constexpr double kHornReflectionShelfHz = 6000.0;
inline constexpr double kHornReflectionShelfQ = 0.7;
extern const std::array<double, kHornReflectionSteps> kHornReflectionGainDb;

// Horn body resonances (Peak sections, run as four-stage cascades in order).
inline constexpr int kHornBodyFilters = 28;
extern const std::array<FilterSetting, kHornBodyFilters> kHornBody;

// Body of the simple horn: the last three sections are built disabled, so
// they design as wires.
inline constexpr int kSimpleHornBodyFilters = 8;
inline constexpr int kSimpleHornBodyEnabled = 5;
extern const std::array<FilterSetting, kSimpleHornBodyFilters> kSimpleHornBody;

// Simple horn: one-pole low-pass cutoff per 20° of mouth angle.
inline constexpr int kSimpleHornLowPassSteps = 18;
extern const std::array<double, kSimpleHornLowPassSteps> kSimpleHornLowPassHz;

// Drum body, before the delay line, as one saturating cascade in this order.
struct TypedFilterSetting
{
    FilterType type;
    double frequencyHz;
    double q;
    double gainDb;
};
inline constexpr int kDrumBodyFilters = 4;
extern const std::array<TypedFilterSetting, kDrumBodyFilters> kDrumBody;

// Drum colour: a LowPass2 per 20° of drum-opening angle (gain unused).
inline constexpr int kDrumColourSteps = 18;
extern const std::array<FilterSetting, kDrumColourSteps> kDrumColour;

// Simple drum: one-pole low-pass cutoff per 20° of opening angle.
inline constexpr int kSimpleDrumLowPassSteps = 18;
extern const std::array<double, kSimpleDrumLowPassSteps> kSimpleDrumLowPassHz;
