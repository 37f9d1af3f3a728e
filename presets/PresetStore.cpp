/*
 * Moves preset blocks and remembered file locations between the editor and the settings store held
 * in store_. To save, it asks PresetBankHandler for a bank or preset block, writes it as one
 * binary value and frees the block. To load, it reads a binary value capped at
 * PresetFiles::kMaxFileBytes, passes its bytes to PresetDataReader, and succeeds only on
 * Result::Loaded. The three location texts travel as string values, and known_ mirrors what was
 * last read or written, so saveLocationsIfChanged can skip a write. With no store, every store
 * call is skipped.
 */
#include "presets/PresetStore.h"

#include "presets/PresetBankHandler.h"
#include "presets/PresetDataReader.h"

#include <cstring>

// freeBlock is reached on every path, even when size is not positive or there is no store, so
// callers hand block over and must not use it afterwards.
bool PresetStore::storeBlock(const char* name, std::uint8_t* block, std::int32_t size)
{
    const bool stored = size > 0 && block != nullptr && store_ &&
                        store_->writeBinary(name, {block, static_cast<std::size_t>(size)});
    PresetBankHandler::freeBlock(block);
    return stored;
}

bool PresetStore::storeBank(PresetBankHandler& editor, const char* name)
{
    std::uint8_t* block = nullptr;
    // writeBankBlock fills block and answers its size; storeBlock takes block over whatever that
    // size is.
    const VstInt32 size = editor.writeBankBlock(&block);
    return storeBlock(name, block, size);
}

bool PresetStore::storePreset(PresetBankHandler& editor, const char* name)
{
    std::uint8_t* block = nullptr;
    const VstInt32 size = editor.writePresetBlock(&block);
    return storeBlock(name, block, size);
}

bool PresetStore::loadBank(PresetBankHandler& editor, std::int32_t id, const char* name)
{
    ByteBuffer value;
    if (!store_ || !store_->readBinary(name, PresetFiles::kMaxFileBytes, value)) return false;
    return PresetDataReader::loadBank(editor, id, value.view(), false) ==
           PresetDataReader::Result::Loaded;
}

bool PresetStore::loadPreset(PresetBankHandler& editor, std::int32_t id, const char* name)
{
    ByteBuffer value;
    if (!store_ || !store_->readBinary(name, PresetFiles::kMaxFileBytes, value)) return false;
    return PresetDataReader::loadPreset(editor, id, value.view(), false) ==
           PresetDataReader::Result::Loaded;
}

bool PresetStore::erase(const char* name)
{
    return store_ && store_->erase(name);
}

void PresetStore::saveLocations(const FileLocations& locations)
{
    if (!store_) return;
    store_->writeString(kCurrDir, locations.currentDir);
    store_->writeString(kCurrBank, locations.currentBankFile);
    store_->writeString(kCurrPreset, locations.currentPresetFile);
    // known_ takes the new texts even though the results of the writeString calls are not checked.
    known_ = locations;
}

void PresetStore::saveLocationsIfChanged(const FileLocations& locations)
{
    // Comparison is by text, so every field must be NUL-terminated. A new bank file with the same
    // directory and preset file still rewrites all three values.
    auto same = [](const char* a, const char* b) { return std::strcmp(a, b) == 0; };
    if (same(known_.currentDir, locations.currentDir) &&
        same(known_.currentBankFile, locations.currentBankFile) &&
        same(known_.currentPresetFile, locations.currentPresetFile))
        return;
    saveLocations(locations);
}

void PresetStore::loadLocations(FileLocations& locations)
{
    auto load = [this](const char* name, char(&text)[FileLocations::kMaxChars + 1])
    {
        // Cleared first, so that with no store each text ends up empty rather than keeping an
        // earlier value.
        text[0] = '\0';
        if (store_) store_->readString(name, text, sizeof text);
    };
    load(kCurrDir, locations.currentDir);
    load(kCurrBank, locations.currentBankFile);
    load(kCurrPreset, locations.currentPresetFile);
    // Recording what was read means a later saveLocationsIfChanged with the same texts writes
    // nothing.
    known_ = locations;
}
