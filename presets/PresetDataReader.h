#pragma once

#include <cstdint>
#include <span>

class PresetBankHandler;

// Loads a whole preset or bank block as a file holds it or the settings
// store keeps it: identifier word and kind byte first, then a current
// block or a legacy raw form. The one place where a file or stored value is
// judged before the editor's block readers see it; those readers then
// validate every record and value into a scratch copy, so a load either
// happens whole or changes nothing.
class PresetDataReader
{
  public:
    enum class Result
    {
        Unrecognised, // too short for the prefix, or not our identifier word
        Rejected,     // ours, but a kind not taken here or damaged inside
        Loaded,
    };

    // Control thread. data is the whole file or value. The byte order comes
    // from the identifier word (the byte-swapped form of id is tested first);
    // reversed inverts that decision, for files whose identifier word and
    // contents disagree. A header's records size must lie within the bytes
    // that follow it; bytes after the records are ignored. Legacy forms need
    // at least one value per preset.
    static Result loadPreset(PresetBankHandler& editor, std::int32_t id,
                             std::span<const std::uint8_t> data, bool reversed);
    static Result loadBank(PresetBankHandler& editor, std::int32_t id,
                           std::span<const std::uint8_t> data, bool reversed);
};
