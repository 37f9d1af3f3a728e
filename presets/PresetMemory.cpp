/*
 * Holds the live 32-slot bank, with values as relaxed atomics and names as plain arrays, and
 * converts between it and plain PresetSlot or PresetBank copies. slot and snapshot read one value
 * at a time, so a copy taken while another thread writes may mix old and new values. setSlot and
 * assign store one value at a time in the same way.
 */
#include "presets/PresetMemory.h"

#include <cstring>

PresetMemory::PresetMemory() noexcept
{
    for (auto& s : slots_)
    {
        std::memset(s.name, 0, sizeof s.name);
        for (auto& v : s.values)
            v.store(0.0f, std::memory_order_relaxed);
    }
}

void PresetMemory::setValueInAll(int param, float v) noexcept
{
    // param is not checked here; the caller keeps it within 0..35, as for setValue.
    for (auto& s : slots_)
        s.values[param].store(v, std::memory_order_relaxed);
}

void PresetMemory::setName(int slot, const char* text, std::size_t maxBytes) noexcept
{
    storePresetName(slots_[slot].name, text, maxBytes);
}

PresetSlot PresetMemory::slot(int index) const noexcept
{
    PresetSlot out;
    std::memcpy(out.name, slots_[index].name, sizeof out.name);
    for (int k = 0; k < kPresetValueCount; ++k)
        out.values[k] = slots_[index].values[k].load(std::memory_order_relaxed);
    return out;
}

void PresetMemory::setSlot(int index, const PresetSlot& source) noexcept
{
    // Copied as stored: the source already follows the name rule.
    std::memcpy(slots_[index].name, source.name, sizeof source.name);
    for (int k = 0; k < kPresetValueCount; ++k)
        slots_[index].values[k].store(source.values[k], std::memory_order_relaxed);
}

void PresetMemory::snapshot(PresetBank& out) const noexcept
{
    for (int i = 0; i < kPresetCount; ++i)
        out[i] = slot(i);
}

void PresetMemory::assign(const PresetBank& source) noexcept
{
    for (int i = 0; i < kPresetCount; ++i)
        setSlot(i, source[i]);
}
