#pragma once

#include "presets/PresetSlot.h"

#include <atomic>

// The live bank of 32 presets. Values are written by parameter changes from
// any thread (host automation, the audio thread's MIDI lever, the editor)
// while chunk and file code reads them on the control thread, so each value
// is a relaxed atomic: no locks, no torn floats. Names are touched only by
// the control thread. Whole-bank copies are snapshots, not transactions.
class PresetMemory
{
  public:
    PresetMemory() noexcept; // all zero

    // Any thread. slot 0..31, param 0..35; the caller checks the ranges.
    float value(int slot, int param) const noexcept
    {
        return slots_[slot].values[param].load(std::memory_order_relaxed);
    }
    void setValue(int slot, int param, float v) noexcept
    {
        slots_[slot].values[param].store(v, std::memory_order_relaxed);
    }
    // Writes one value into every slot (global parameters).
    void setValueInAll(int param, float v) noexcept;

    // Control thread.
    const char* name(int slot) const noexcept { return slots_[slot].name; }
    void setName(int slot, const char* text, std::size_t maxBytes = kPresetNameBytes) noexcept;

    PresetSlot slot(int index) const noexcept;
    void setSlot(int index, const PresetSlot& source) noexcept;
    void snapshot(PresetBank& out) const noexcept;
    void assign(const PresetBank& source) noexcept;

  private:
    struct LiveSlot
    {
        char name[kPresetNameBytes];
        std::atomic<float> values[kPresetValueCount];
    };
    static_assert(std::atomic<float>::is_always_lock_free);

    LiveSlot slots_[kPresetCount];
};
