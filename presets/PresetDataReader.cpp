/*
 * Decides whether a whole file or stored value is ours and which form it holds, then hands a
 * checked byte range to the editor's block readers. identify fixes the byte order from the
 * identifier word, and the kind byte selects a current block or a legacy raw form. Before any
 * editor call, blockExtent or the legacy size helpers turn the data size into an extent or a
 * count. Unknown kinds return Rejected, and data that is not ours returns Unrecognised.
 */
#include "presets/PresetDataReader.h"

#include "presets/PresetBankHandler.h"
#include "presets/PresetBlock.h"

#include <cstring>

namespace
{

using Bytes = std::span<const std::uint8_t>;
using Result = PresetDataReader::Result;

// The header word holding the size of all records.
constexpr std::size_t kRecordsSizeOffset = 21;

std::uint32_t loadWord(const std::uint8_t* p, bool swapped)
{
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return swapped ? PresetBlock::swapWord(w) : w;
}

bool identify(Bytes data, std::int32_t id, bool reversed, bool& swapped)
{
    if (data.size() < PresetBlock::kPrefixSize) return false;
    if (!PresetBlock::decideByteOrder(loadWord(data.data(), false), id, true, swapped))
        return false;
    // Example: an identifier word equal to id byte-reversed gives swapped = true, and with
    // reversed set it becomes false.
    if (reversed) swapped = !swapped;
    return true;
}

// Header plus exactly the records its size word announces, which must be
// there in full.
bool blockExtent(Bytes data, bool swapped, std::size_t& blockSize)
{
    if (data.size() < PresetBlock::kHeaderSize) return false;
    // The size word is read as signed and widened, so a top-bit value is negative and refused.
    // available is safe to compute because the header size was checked first. Example: 141 bytes
    // give available = 100, and a records size of 100 yields blockSize 141.
    const std::int64_t recordsSize =
        static_cast<std::int32_t>(loadWord(data.data() + kRecordsSizeOffset, swapped));
    const auto available = static_cast<std::int64_t>(data.size() - PresetBlock::kHeaderSize);
    if (recordsSize < 0 || recordsSize > available) return false;
    blockSize = PresetBlock::kHeaderSize + static_cast<std::size_t>(recordsSize);
    return true;
}

bool isUsableCount(std::int64_t count)
{
    // Refuses zero and the -1 the size helpers return for short data, and the upper bound keeps
    // the later cast to int exact.
    return count > 0 && count <= INT32_MAX;
}

} // namespace

Result PresetDataReader::loadPreset(PresetBankHandler& editor, std::int32_t id, Bytes data,
                                    bool reversed)
{
    bool swapped = false;
    if (!identify(data, id, reversed, swapped)) return Result::Unrecognised;
    bool loaded = false;
    // identify has checked for at least 5 bytes, so the kind byte at offset 4 exists; a bank kind
    // met here falls to default and is Rejected.
    switch (data[PresetBlock::kKindOffset])
    {
    case PresetBlock::kKindPreset:
    {
        std::size_t blockSize = 0;
        loaded = blockExtent(data, swapped, blockSize) &&
                 editor.readPresetBlock(data.data(), blockSize, swapped);
        break;
    }
    case PresetBlock::kKindLegacyPreset:
    {
        const std::int64_t floats =
            PresetBlock::legacyPresetFloatCount(static_cast<std::int64_t>(data.size()));
        loaded =
            isUsableCount(floats) && editor.readLegacyPreset(data.data() + PresetBlock::kPrefixSize,
                                                             data.size() - PresetBlock::kPrefixSize,
                                                             swapped, static_cast<int>(floats));
        break;
    }
    default:
        break;
    }
    return loaded ? Result::Loaded : Result::Rejected;
}

Result PresetDataReader::loadBank(PresetBankHandler& editor, std::int32_t id, Bytes data,
                                  bool reversed)
{
    bool swapped = false;
    if (!identify(data, id, reversed, swapped)) return Result::Unrecognised;
    bool loaded = false;
    switch (data[PresetBlock::kKindOffset])
    {
    case PresetBlock::kKindBank:
    {
        std::size_t blockSize = 0;
        loaded = blockExtent(data, swapped, blockSize) &&
                 editor.readBankBlock(data.data(), blockSize, swapped);
        break;
    }
    case PresetBlock::kKindLegacyBank:
    {
        const std::int64_t floats =
            PresetBlock::legacyBankFloatsPerPreset(static_cast<std::int64_t>(data.size()));
        loaded = isUsableCount(floats) &&
                 editor.readLegacyBank(data.data() + PresetBlock::kPrefixSize,
                                       data.size() - PresetBlock::kPrefixSize, swapped,
                                       kPresetCount, static_cast<int>(floats));
        break;
    }
    default:
        break;
    }
    return loaded ? Result::Loaded : Result::Rejected;
}
