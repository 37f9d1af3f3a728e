// Preset files (.zyl, one preset) and bank files (.zyw, the whole bank) of
// the Zyl Torvel plug-in, read in either byte order and in the legacy forms,
// and applied through the binary interface only: a preset as parameter
// changes, a bank as a host chunk.
#pragma once

#include "apps/zyl-render/HostedEffect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PresetSlotData
{
    bool named = false; // the file had a name record for it (which resets the slot first)
    std::string name;   // up to 23 characters
    std::vector<std::optional<float>> values; // by parameter index; empty = not in the file
};

struct PresetFileData
{
    bool bank = false;
    int currentPreset = 0;             // as stored in a bank
    std::vector<PresetSlotData> slots; // one for a preset file, 32 for a bank
};

// Reads a file; `uniqueId` is the plug-in's, which the file must carry.
// Throws RenderError for a missing, foreign, truncated or damaged file, or a
// value outside 0..1.
PresetFileData readPresetFile(const std::string& path, bool bank, std::int32_t uniqueId);

// The host chunk that carries `data` as a bank, selecting `selected`.
std::vector<std::uint8_t> bankChunk(const PresetFileData& data, std::int32_t uniqueId,
                                    int selected);

// Loads a preset file's values and name into the current preset.
void applyPresetFile(HostedEffect& effect, const std::string& path);
// Loads a bank file; like the plug-in's own bank loader, preset 0 ends up
// selected.
void applyBankFile(HostedEffect& effect, const std::string& path);

// Preset names the plug-in reports, in order.
std::vector<std::string> presetNames(HostedEffect& effect);
// Index of the selected preset in presetNames(), also where the selection
// went through the bank chunk.
int currentPreset(HostedEffect& effect);
// Selects a preset by its number (counted from 1, as the manual and --list
// do) or by its name; throws RenderError naming the nearest names.
void selectPreset(HostedEffect& effect, const std::string& nameOrNumber);
