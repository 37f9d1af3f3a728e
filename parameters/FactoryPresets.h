#pragma once

#include "parameters/ParameterTable.h"

#include <span>

// The bank a new instance starts with: seventeen named presets in slots 0..16
// and copies of "Init" (the values of "Default") in the remaining slots.
namespace param
{

inline constexpr int kNumPresetSlots = 32;
inline constexpr int kNumFactoryPresets = 17;
inline constexpr int kFactoryNameCapacity = 24; // name field bytes, terminator included

struct FactoryPreset
{
    const char* name;
    float values[kNumHostParams];
};

// Slot 0..31 of the factory bank; an out-of-range slot yields "Default" so a
// caller never reads outside the table.
FactoryPreset factoryPreset(int slot) noexcept;

// The preset memory as the factory writer sees it. The receiver clears the
// whole name field before copying the name (so no stale bytes follow the
// terminator) and touches neither the current preset nor live parameters.
class PresetSlotWriter
{
  public:
    virtual void writeSlot(int slot, const char* name,
                           std::span<const float, kNumHostParams> values) = 0;

  protected:
    ~PresetSlotWriter() = default;
};

// Writes all 32 slots in order (construction thread).
void loadFactoryPresets(PresetSlotWriter& memory);

} // namespace param
