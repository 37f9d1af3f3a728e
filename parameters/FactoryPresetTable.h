#pragma once

#include "parameters/FactoryPresets.h"

namespace param::detail
{

// Host parameters Mech (5) to DGain (30) are what distinguishes the factory
// presets; the others carry the common values.
inline constexpr int kFirstPresetValue = kMech;
inline constexpr int kNumPresetValues = kDGain - kMech + 1;

struct FactoryPresetRow
{
    const char* name;
    float values[kNumPresetValues];
};

extern const FactoryPresetRow kFactoryPresetRows[kNumFactoryPresets];

} // namespace param::detail
