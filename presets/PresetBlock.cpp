/*
 * Serialises a preset bank or a single preset into the record-based block, and reads such blocks
 * or the older raw-slot forms back into scratch slots. Writers lay down a header with writeHeader
 * and then, for each slot, a name record followed by one value record per parameter set in the
 * mask, all in native byte order. Readers get the byte order as the swapped flag, decided earlier
 * by decideByteOrder. They walk the records with walkRecords and hand each one to a visitor that
 * fills scratch; any failed size, count or value check ends the read with false. The legacy
 * readers step through fixed-stride raw slots instead.
 */
#include "presets/PresetBlock.h"

#include <cstring>

namespace
{

using Bytes = std::span<const std::uint8_t>;

// memcpy reads a word at any alignment, which the odd header offsets need; the bytes are reversed
// only when the block came from the other byte order.
std::uint32_t loadWord(const std::uint8_t* p, bool swapped) noexcept
{
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return swapped ? PresetBlock::swapWord(w) : w;
}

// Same bits as loadWord, read as signed, so a size or count with the top bit set comes out
// negative and the callers' checks for values below zero refuse it.
std::int32_t loadInt(const std::uint8_t* p, bool swapped) noexcept
{
    return static_cast<std::int32_t>(loadWord(p, swapped));
}

// Swapped as an integer: a float with reversed bytes may be a signalling NaN
// that a float register would quietly alter.
float loadFloat(const std::uint8_t* p, bool swapped) noexcept
{
    const std::uint32_t w = loadWord(p, swapped);
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

void storeWord(std::uint8_t* p, std::uint32_t w) noexcept
{
    std::memcpy(p, &w, sizeof w);
}

bool isNormalisedValue(float v) noexcept
{
    return v >= 0.0f && v <= 1.0f; // false for NaN
}

bool isSlotIndex(std::uint32_t index) noexcept
{
    return index < kPresetCount;
}

std::size_t countSaved(const PresetBlock::ParamMask& saved) noexcept
{
    return saved.count();
}

// Writes the 41-byte header and returns where the first record goes. The caller has already zeroed
// the buffer, so the 16 bytes from offset 25 need no store. Offsets 5, 9 and 21 hold the format
// word, the parameter count and the records size.
std::uint8_t* writeHeader(std::uint8_t* out, std::int32_t id, std::uint8_t kind,
                          std::uint32_t recordCount, std::uint32_t current,
                          std::uint32_t recordsSize) noexcept
{
    storeWord(out, static_cast<std::uint32_t>(id));
    out[PresetBlock::kKindOffset] = kind;
    storeWord(out + 5, PresetBlock::kFormatWord);
    storeWord(out + 9, kPresetValueCount);
    storeWord(out + PresetBlock::kRecordCountOffset, recordCount);
    storeWord(out + PresetBlock::kCurrentOffset, current);
    storeWord(out + 21, recordsSize);
    return out + PresetBlock::kHeaderSize; // 25..40 stay zero
}

// Emits one name record, then one 32-byte value record for each set mask bit in parameter order,
// all tagged with presetIndex. A value payload holds the parameter number at payload offset 0 and
// the float at payload offset 12 (record offset 24), where applyValueRecord reads them. The other
// payload words stay zero from the caller's memset.
std::uint8_t* writeSlotRecords(std::uint8_t* out, const PresetSlot& slot, std::uint32_t presetIndex,
                               const PresetBlock::ParamMask& saved) noexcept
{
    storeWord(out, PresetBlock::kRecordName);
    storeWord(out + 4, PresetBlock::kNamePayloadSize);
    storeWord(out + 8, presetIndex);
    std::memcpy(out + PresetBlock::kRecordHeadSize, slot.name, kPresetNameBytes);
    out += PresetBlock::kNameRecordSize;
    for (int p = 0; p < kPresetValueCount; ++p)
    {
        if (!saved[p]) continue;
        storeWord(out, PresetBlock::kRecordValue);
        storeWord(out + 4, PresetBlock::kValuePayloadSize);
        storeWord(out + 8, presetIndex);
        storeWord(out + 12, static_cast<std::uint32_t>(p));
        std::memcpy(out + 24, &slot.values[p], sizeof(float));
        out += PresetBlock::kValueRecordSize;
    }
    return out;
}

// One record head, checked against what is left of the data.
struct Record
{
    std::uint32_t type;
    std::uint32_t presetIndex;
    const std::uint8_t* payload;
};

// Walks `count` records from `offset`. Every head must lie inside the data,
// every payload must be 0..bytes left, and name and value records must be
// long enough for the fields read from them; anything else ends the walk
// with false. visit returns false to abandon the load.
template <typename Visit>
bool walkRecords(Bytes block, std::int64_t count, bool swapped, Visit&& visit) noexcept
{
    const std::int64_t end = static_cast<std::int64_t>(block.size());
    std::int64_t pos = PresetBlock::kHeaderSize;
    for (std::int64_t r = 0; r < count; ++r)
    {
        // A record head needs 12 bytes; when fewer are left, the announced count cannot be met and
        // the block is refused rather than read short.
        if (end - pos < static_cast<std::int64_t>(PresetBlock::kRecordHeadSize)) return false;
        const std::uint8_t* head = block.data() + pos;
        const std::uint32_t type = loadWord(head, swapped);
        const std::int64_t payloadSize = loadInt(head + 4, swapped);
        const std::uint32_t presetIndex = loadWord(head + 8, swapped);
        pos += PresetBlock::kRecordHeadSize;
        // The check is end - pos rather than pos + size, in signed 64 bits, so nothing wraps.
        // Example: with 20 bytes left after the head, a payload size of 24 ends the walk.
        if (payloadSize < 0 || payloadSize > end - pos) return false;
        // These minimums let the visitors read the name bytes and the value word at payload offset
        // 12 without bounds checks of their own; records of other types are skipped by their size
        // alone.
        if (type == PresetBlock::kRecordName && payloadSize < PresetBlock::kMinNamePayload)
            return false;
        if (type == PresetBlock::kRecordValue && payloadSize < PresetBlock::kMinValuePayload)
            return false;
        // A visitor returning false stops the walk at once, so later records are never examined.
        if (!visit(Record{type, presetIndex, block.data() + pos})) return false;
        pos += payloadSize;
    }
    return true;
}

// Applies a value record to a slot: parameters beyond 35 are skipped, a value
// outside 0..1 (or NaN) abandons the load.
bool applyValueRecord(const Record& record, bool swapped, PresetSlot& slot) noexcept
{
    const std::uint32_t param = loadWord(record.payload, swapped);
    // An unknown parameter number is accepted and ignored, so it does not fail the load; the value
    // is read and range-checked only for parameters 0..35.
    if (param >= static_cast<std::uint32_t>(kPresetValueCount)) return true;
    const float v = loadFloat(record.payload + 12, swapped);
    if (!isNormalisedValue(v)) return false;
    slot.values[param] = v;
    return true;
}

// A raw slot is the name bytes followed by `floats` four-byte words. Only the first 36 are
// considered, and parameters clear in loadable keep what slot already holds. Example: floats = 40
// never reads words 36..39, and floats = 10 leaves parameters 10..35 untouched.
bool readRawSlot(const std::uint8_t* raw, std::int64_t floats, bool swapped,
                 const PresetBlock::ParamMask& loadable, PresetSlot& slot) noexcept
{
    storePresetName(slot.name, reinterpret_cast<const char*>(raw));
    const std::int64_t n = floats < kPresetValueCount ? floats : kPresetValueCount;
    for (std::int64_t k = 0; k < n; ++k)
    {
        if (!loadable[k]) continue;
        const float v = loadFloat(raw + kPresetNameBytes + 4 * k, swapped);
        if (!isNormalisedValue(v)) return false;
        slot.values[k] = v;
    }
    return true;
}

} // namespace

std::uint32_t PresetBlock::swapWord(std::uint32_t w) noexcept
{
    // Reverses the four bytes: 0x11223344 becomes 0x44332211.
    return (w >> 24) | ((w >> 8) & 0x0000FF00u) | ((w << 8) & 0x00FF0000u) | (w << 24);
}

bool PresetBlock::decideByteOrder(std::uint32_t word, std::int32_t id, bool reversedFirst,
                                  bool& swapped) noexcept
{
    // The word was read unswapped. If it equals id, the writer used this byte order; if it equals
    // id byte-reversed, the writer used the other one. When both forms are equal, as for
    // 0x41424241, only reversedFirst decides between them.
    const std::uint32_t native = static_cast<std::uint32_t>(id);
    const std::uint32_t reversed = swapWord(native);
    if (reversedFirst && word == reversed)
        swapped = true;
    else if (word == native)
        swapped = false;
    else if (word == reversed)
        swapped = true;
    else
        return false;
    return true;
}

std::size_t PresetBlock::bankBlockSize(std::size_t savedCount) noexcept
{
    // Header plus, for each of the 32 slots, one 168-byte name record and savedCount 32-byte value
    // records. With all 36 saved: 41 + 32 × (168 + 32 × 36) = 42281.
    return kHeaderSize + kPresetCount * (kNameRecordSize + kValueRecordSize * savedCount);
}

std::size_t PresetBlock::presetBlockSize(std::size_t savedCount) noexcept
{
    // The same layout for one slot: 41 + 168 + 32 × savedCount, for example 1361 with 36 saved.
    return kHeaderSize + kNameRecordSize + kValueRecordSize * savedCount;
}

void PresetBlock::writeBank(std::uint8_t* out, const PresetBank& bank, int current, std::int32_t id,
                            const ParamMask& saved) noexcept
{
    // out must hold bankBlockSize(n) bytes. The record count is one name plus n values per slot,
    // for example 32 × 37 = 1184 with all 36 saved. The records size leaves out the 41-byte
    // header.
    const std::size_t n = countSaved(saved);
    std::memset(out, 0, bankBlockSize(n));
    std::uint8_t* p = writeHeader(
        out, id, kKindBank, static_cast<std::uint32_t>(kPresetCount * (1 + n)),
        static_cast<std::uint32_t>(current),
        static_cast<std::uint32_t>(kPresetCount * (kNameRecordSize + kValueRecordSize * n)));
    // Each slot is tagged with its own index, which readBank uses to route its records back to the
    // same slot.
    for (int i = 0; i < kPresetCount; ++i)
        p = writeSlotRecords(p, bank[i], static_cast<std::uint32_t>(i), saved);
}

void PresetBlock::writePreset(std::uint8_t* out, const PresetSlot& slot, std::int32_t id,
                              const ParamMask& saved) noexcept
{
    const std::size_t n = countSaved(saved);
    std::memset(out, 0, presetBlockSize(n));
    // The current word and the preset index are both 0; readPreset ignores the preset index
    // anyway.
    std::uint8_t* p =
        writeHeader(out, id, kKindPreset, static_cast<std::uint32_t>(1 + n), 0,
                    static_cast<std::uint32_t>(kNameRecordSize + kValueRecordSize * n));
    writeSlotRecords(p, slot, 0, saved);
}

bool PresetBlock::readBank(std::span<const std::uint8_t> block, bool swapped,
                           const PresetSlot& templ, PresetBank& scratch, int& target,
                           std::uint32_t& namedSlots) noexcept
{
    // This size check covers the count and current words read next, and walkRecords bounds every
    // record after that. current is applied only once the whole walk has succeeded.
    if (block.size() < kHeaderSize) return false;
    const std::int32_t count = loadInt(block.data() + kRecordCountOffset, swapped);
    if (count < 0) return false;
    const std::uint32_t current = loadWord(block.data() + kCurrentOffset, swapped);

    std::uint32_t named = 0;
    const bool ok = walkRecords(
        block, count, swapped,
        [&](const Record& record)
        {
            // Records whose preset index is outside 0..31 are skipped without being examined
            // further.
            if (!isSlotIndex(record.presetIndex)) return true;
            PresetSlot& slot = scratch[record.presetIndex];
            if (record.type == kRecordName)
            {
                // A name record restarts its slot from templ, which discards any values already
                // applied to that slot; values count only when they follow the slot's name record.
                // Slots that get no name record keep their prior scratch contents plus any values
                // applied to them.
                slot = templ;
                storePresetName(slot.name, reinterpret_cast<const char*>(record.payload));
                // presetIndex is below 32 here, so the shift stays within the 32-bit mask; a
                // repeated name record for a slot just sets the same bit again.
                named |= 1u << record.presetIndex;
                return true;
            }
            if (record.type == kRecordValue) return applyValueRecord(record, swapped, slot);
            return true;
        });
    if (!ok) return false;
    // An out-of-range current index falls back to slot 0 instead of failing the load.
    target = isSlotIndex(current) ? static_cast<int>(current) : 0;
    namedSlots = named;
    return true;
}

bool PresetBlock::readPreset(std::span<const std::uint8_t> block, bool swapped,
                             const PresetSlot& templ, PresetSlot& scratch, bool& named) noexcept
{
    if (block.size() < kHeaderSize) return false;
    const std::int32_t count = loadInt(block.data() + kRecordCountOffset, swapped);
    if (count < 0) return false;

    // Starts from templ only once. Every record lands in this one slot, and a later name record
    // replaces only the name, keeping values already applied.
    scratch = templ;
    bool sawName = false;
    const bool ok = walkRecords(
        block, count, swapped,
        [&](const Record& record)
        {
            if (record.type == kRecordName)
            {
                storePresetName(scratch.name, reinterpret_cast<const char*>(record.payload));
                sawName = true;
                return true;
            }
            if (record.type == kRecordValue) return applyValueRecord(record, swapped, scratch);
            return true;
        });
    if (!ok) return false;
    named = sawName;
    return true;
}

bool PresetBlock::readLegacyBank(std::span<const std::uint8_t> data, bool swapped, int presetCount,
                                 int floatsPerPreset, const PresetSlot& templ,
                                 const ParamMask& loadable, PresetBank& scratch) noexcept
{
    if (presetCount <= 0 || floatsPerPreset < 0) return false;
    // stride is one raw slot: the name bytes followed by floatsPerPreset floats. The product is
    // formed in 64 bits so it cannot overflow before it is compared with the data size.
    const std::int64_t stride = kPresetNameBytes + 4 * static_cast<std::int64_t>(floatsPerPreset);
    if (static_cast<std::int64_t>(presetCount) * stride > static_cast<std::int64_t>(data.size()))
        return false;
    // Raw slots beyond 32 count toward the size check but are never read; with fewer raw slots,
    // the remaining scratch slots keep their contents.
    const int slots = presetCount < kPresetCount ? presetCount : kPresetCount;
    for (int i = 0; i < slots; ++i)
    {
        scratch[i] = templ;
        if (!readRawSlot(data.data() + i * stride, floatsPerPreset, swapped, loadable, scratch[i]))
            return false;
    }
    return true;
}

bool PresetBlock::readLegacyPreset(std::span<const std::uint8_t> data, bool swapped, int floatCount,
                                   const PresetSlot& templ, const ParamMask& loadable,
                                   PresetSlot& scratch) noexcept
{
    if (floatCount < 0) return false;
    // Checked in 64 bits so a large floatCount cannot wrap; bytes after the slot are ignored.
    if (kPresetNameBytes + 4 * static_cast<std::int64_t>(floatCount) >
        static_cast<std::int64_t>(data.size()))
        return false;
    scratch = templ;
    return readRawSlot(data.data(), floatCount, swapped, loadable, scratch);
}

std::int64_t PresetBlock::legacyPresetFloatCount(std::int64_t totalSize) noexcept
{
    const std::int64_t fixed = kPrefixSize + kPresetNameBytes;
    // The floats after the 5-byte prefix and the name; division drops a remainder of 1 to 3 bytes.
    // Example: prefix + name + 146 bytes gives 36.
    return totalSize < fixed ? -1 : (totalSize - fixed) / 4;
}

std::int64_t PresetBlock::legacyBankFloatsPerPreset(std::int64_t totalSize) noexcept
{
    const std::int64_t fixed = kPrefixSize + kPresetCount * kPresetNameBytes;
    if (totalSize < fixed) return -1;
    // Shares what follows the prefix evenly over 32 slots, takes one name out of each share and
    // counts the whole floats left; remainders from both divisions are dropped. Example: 5 + 32 ×
    // (name bytes + 144) gives 36.
    return ((totalSize - static_cast<std::int64_t>(kPrefixSize)) / kPresetCount -
            kPresetNameBytes) /
           4;
}
