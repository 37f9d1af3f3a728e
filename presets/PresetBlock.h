#pragma once

#include "presets/PresetSlot.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>

// The preset block: the one serialised form of a bank or a single preset,
// shared by host chunks, preset and bank files and the settings store.
//
// Layout (all words in the writer's byte order, little-endian here):
//   0  identifier word (the plug-in's unique ID; also tells the byte order)
//   4  kind byte
//   5  format word, 9 parameters per preset, 13 record count (signed),
//   17 current preset (bank) or 0, 21 size of all records, 25 16 zero bytes
//   41 records: 12-byte head (type, payload size, preset index) + payload
// The header words sit on odd offsets, so every access goes through memcpy.
//
// Readers never trust the data: every count and size is checked against the
// bytes actually given, in 64-bit arithmetic, before anything is read, and
// they fill a scratch copy that the caller commits only when the whole load
// succeeded. On failure the scratch content is unspecified and must be
// dropped. Nothing here touches the caller's bytes or any live state.
class PresetBlock
{
  public:
    static constexpr std::size_t kHeaderSize = 41;
    static constexpr std::size_t kRecordHeadSize = 12;
    static constexpr std::size_t kNamePayloadSize = 156; // name, 4 + 128 zero bytes
    static constexpr std::size_t kValuePayloadSize = 20; // index, 0, 0, value, 0
    static constexpr std::size_t kNameRecordSize = kRecordHeadSize + kNamePayloadSize;
    static constexpr std::size_t kValueRecordSize = kRecordHeadSize + kValuePayloadSize;
    // Shortest payloads a reader needs: the name bytes; index to value.
    static constexpr std::int64_t kMinNamePayload = kPresetNameBytes;
    static constexpr std::int64_t kMinValuePayload = 16;

    static constexpr std::uint8_t kKindBank = 0x38;         // '8'
    static constexpr std::uint8_t kKindPreset = 0x22;       // '"'
    static constexpr std::uint8_t kKindLegacyBank = 0x37;   // raw slots, read only
    static constexpr std::uint8_t kKindLegacyPreset = 0x21; // raw slot, read only
    static constexpr std::uint32_t kFormatWord = 0x01000300;
    static constexpr std::size_t kPrefixSize = 5; // identifier word and kind byte
    static constexpr std::uint32_t kRecordName = 0;
    static constexpr std::uint32_t kRecordValue = 1;

    // Header offsets.
    static constexpr std::size_t kKindOffset = 4;
    static constexpr std::size_t kRecordCountOffset = 13;
    static constexpr std::size_t kCurrentOffset = 17;

    // Which of the parameters 0..35 take part (set = written / taken).
    using ParamMask = std::bitset<kPresetValueCount>;

    static std::uint32_t swapWord(std::uint32_t word) noexcept;

    // Byte-order decision on an identifier word read as a native word: true
    // and `swapped` set when it is the ID in either order, false when it is
    // neither. reversedFirst decides which form wins should the ID read the
    // same both ways (files and stored values test the reversed form first).
    static bool decideByteOrder(std::uint32_t word, std::int32_t id, bool reversedFirst,
                                bool& swapped) noexcept;

    static std::size_t bankBlockSize(std::size_t savedCount) noexcept;
    static std::size_t presetBlockSize(std::size_t savedCount) noexcept;

    // Writers fill out[0 .. size) completely (unused bytes are zero).
    static void writeBank(std::uint8_t* out, const PresetBank& bank, int current, std::int32_t id,
                          const ParamMask& saved) noexcept;
    static void writePreset(std::uint8_t* out, const PresetSlot& slot, std::int32_t id,
                            const ParamMask& saved) noexcept;

    // A bank block from its identifier word. scratch holds the bank before
    // the load; name records reset their slot to templ first. On success
    // target is the slot to select (0 when the header names none in 0..31)
    // and bit i of namedSlots is set for every slot that received a name.
    static bool readBank(std::span<const std::uint8_t> block, bool swapped, const PresetSlot& templ,
                         PresetBank& scratch, int& target, std::uint32_t& namedSlots) noexcept;

    // A single-preset block from its identifier word into scratch, which
    // starts from templ; every record goes to that one slot whatever its
    // preset index says. named tells whether a name record was met.
    static bool readPreset(std::span<const std::uint8_t> block, bool swapped,
                           const PresetSlot& templ, PresetSlot& scratch, bool& named) noexcept;

    // Legacy raw forms; data starts just after the 5-byte prefix. The counts
    // must fit the bytes given in full, or nothing is read.
    static bool readLegacyBank(std::span<const std::uint8_t> data, bool swapped, int presetCount,
                               int floatsPerPreset, const PresetSlot& templ,
                               const ParamMask& loadable, PresetBank& scratch) noexcept;
    static bool readLegacyPreset(std::span<const std::uint8_t> data, bool swapped, int floatCount,
                                 const PresetSlot& templ, const ParamMask& loadable,
                                 PresetSlot& scratch) noexcept;

    // The counts a legacy form derives from its total size (prefix
    // included); negative when the data is shorter than the fixed part.
    static std::int64_t legacyPresetFloatCount(std::int64_t totalSize) noexcept;
    static std::int64_t legacyBankFloatsPerPreset(std::int64_t totalSize) noexcept;
};
