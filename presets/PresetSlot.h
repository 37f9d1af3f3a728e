#pragma once

#include <array>
#include <cstddef>

// One preset: a 24-byte name and the normalised values of host parameters
// 0..35, exactly as it travels in blocks and files.
inline constexpr int kPresetCount = 32;
inline constexpr int kPresetNameBytes = 24;
inline constexpr int kPresetValueCount = 36;

struct PresetSlot
{
    char name[kPresetNameBytes]; // NUL-terminated inside, zero after the terminator
    float values[kPresetValueCount];
};
static_assert(sizeof(PresetSlot) == 168, "a slot is 24 name bytes and 36 floats");

using PresetBank = std::array<PresetSlot, kPresetCount>;

// The name rule for every name stored into a slot: at most maxBytes bytes of
// text are looked at (it need not be terminated within them); at most 23
// characters are kept, the rest of the 24 bytes is zero, so the name is
// always terminated inside the slot.
void storePresetName(char (&slotName)[kPresetNameBytes], const char* text,
                     std::size_t maxBytes = kPresetNameBytes) noexcept;
