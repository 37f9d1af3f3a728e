/*
 * Decodes the older raw-slot bank chunk. It reads the slot count and current preset from the
 * header, derives each slot's byte stride from the remaining size, and passes the slots to
 * PresetBlock::readLegacyBank, capped at 32 slots.
 */
#include "presets/HostChunk.h"

#include <cstring>

namespace
{

std::int32_t loadInt(const std::uint8_t* p, bool swapped) noexcept
{
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    // A swapped chunk has each word byte-reversed before the word is read as signed.
    return static_cast<std::int32_t>(swapped ? PresetBlock::swapWord(w) : w);
}

} // namespace

bool HostChunk::readLegacyBank(std::span<const std::uint8_t> chunk, bool swapped,
                               const PresetSlot& templ, const PresetBlock::ParamMask& loadable,
                               PresetBank& scratch, int& target) noexcept
{
    if (chunk.size() < kLegacyHeaderSize) return false;
    const std::int64_t count = loadInt(chunk.data() + kLegacyCountOffset, swapped);
    const std::int32_t current = loadInt(chunk.data() + kLegacyCurrentOffset, swapped);
    if (count <= 0) return false;
    const std::int64_t slotBytes =
        static_cast<std::int64_t>(chunk.size() - kLegacyHeaderSize) / count;
    if (slotBytes < kPresetNameBytes) return false;
    // Whole floats only: a slot's stride drops a partial float at its end.
    const std::int64_t floats = (slotBytes - kPresetNameBytes) / 4;
    const std::span<const std::uint8_t> slots = chunk.subspan(kLegacyHeaderSize);
    // The raw-slot reader checks that every slot read lies inside the data.
    const int readable = count < kPresetCount ? static_cast<int>(count) : kPresetCount;
    if (floats > INT32_MAX ||
        !PresetBlock::readLegacyBank(slots, swapped, readable, static_cast<int>(floats), templ,
                                     loadable, scratch))
        return false;
    // A current index outside 0 to 31 falls back to slot 0.
    target = current >= 0 && current < kPresetCount ? current : 0;
    return true;
}
