#pragma once

#include "presets/PresetBlock.h"

#include <cstdint>
#include <span>

// The state the host keeps in its project: an 8-byte prefix (chunk type,
// identifier word) and a bank block. An older bank form with raw slots is
// still read, never written.
class HostChunk
{
  public:
    static constexpr std::uint32_t kTypeBank = 0x02000000;   // bytes 00 00 00 02
    static constexpr std::uint32_t kTypeLegacy = 0x01000000; // raw-slot bank
    static constexpr std::size_t kPrefixSize = 8;
    static constexpr std::size_t kIdOffset = 4;
    // Prefix + a bank block with all 36 parameters saved: 8 + 41 + 32 * (168 + 36 * 32).
    static constexpr std::size_t kMaxSize =
        kPrefixSize + PresetBlock::kHeaderSize +
        kPresetCount *
            (PresetBlock::kNameRecordSize + kPresetValueCount * PresetBlock::kValueRecordSize);
    static_assert(kMaxSize == 42289);

    // Legacy bank chunk: type, identifier, count, current preset, four
    // reserved words, then count raw slots (24 name bytes, then floats) of
    // stride (size - 32) / count.
    static constexpr std::size_t kLegacyHeaderSize = 32;
    static constexpr std::size_t kLegacyCountOffset = 8;
    static constexpr std::size_t kLegacyCurrentOffset = 12;

    // Reads a whole legacy bank chunk (prefix included) into scratch, which
    // holds the bank before the load. Rejects a count of 0 or less, slots
    // shorter than their 24-byte name, anything reaching beyond the data, and
    // values outside 0..1. target is the slot to select afterwards.
    static bool readLegacyBank(std::span<const std::uint8_t> chunk, bool swapped,
                               const PresetSlot& templ, const PresetBlock::ParamMask& loadable,
                               PresetBank& scratch, int& target) noexcept;
};
