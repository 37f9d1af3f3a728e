/*
 * Builds each factory preset from the shared common values, then overwrites host parameters Mech
 * through DGain with one table row; loadFactoryPresets passes all 32 slots in order to the writer.
 */
#include "parameters/FactoryPresets.h"

#include "parameters/FactoryPresetTable.h"

namespace param
{
namespace
{

// Every factory slot starts neutral: no bypass, LowCPU, slow, running, the
// reserved parameters centred and MIDI on every channel.
constexpr float kCommonValues[kNumHostParams] = {
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f};

constexpr int kDefaultSlot = 0;
constexpr const char* kInitName = "Init";

} // namespace

FactoryPreset factoryPreset(int slot) noexcept
{
    const bool named = slot >= 0 && slot < kNumFactoryPresets;
    const bool init = slot >= kNumFactoryPresets && slot < kNumPresetSlots;
    // Init slots and out-of-range slots both read row 0, so the table index never leaves the
    // table.
    const detail::FactoryPresetRow& row = detail::kFactoryPresetRows[named ? slot : kDefaultSlot];
    FactoryPreset preset{};
    // Slots 17..31 get the name "Init" with row 0's values; any other out-of-range slot keeps row
    // 0's name too.
    preset.name = init ? kInitName : row.name;
    for (int i = 0; i < kNumHostParams; ++i)
        preset.values[i] = kCommonValues[i];
    // Runs after the common copy so the row wins; i = 0 writes index kMech.
    for (int i = 0; i < detail::kNumPresetValues; ++i)
        preset.values[detail::kFirstPresetValue + i] = row.values[i];
    return preset;
}

void loadFactoryPresets(PresetSlotWriter& memory)
{
    for (int slot = 0; slot < kNumPresetSlots; ++slot)
    {
        const FactoryPreset preset = factoryPreset(slot);
        memory.writeSlot(slot, preset.name, preset.values);
    }
}

} // namespace param
