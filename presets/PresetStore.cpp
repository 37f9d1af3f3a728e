#include "presets/PresetStore.h"

#include "presets/CPresetSystemEditor.h"
#include "presets/PresetDataReader.h"

#include <cstring>

bool PresetStore::storeBlock(const char* name, std::uint8_t* block, std::int32_t size)
{
    const bool stored = size > 0 && block != nullptr && store &&
                        store->writeBinary(name, {block, static_cast<std::size_t>(size)});
    CPresetSystemEditor::freeBlock(block);
    return stored;
}

bool PresetStore::storeBank(CPresetSystemEditor& editor, const char* name)
{
    std::uint8_t* block = nullptr;
    const VstInt32 size = editor.writeBankBlock(&block);
    return storeBlock(name, block, size);
}

bool PresetStore::storePreset(CPresetSystemEditor& editor, const char* name)
{
    std::uint8_t* block = nullptr;
    const VstInt32 size = editor.writePresetBlock(&block);
    return storeBlock(name, block, size);
}

bool PresetStore::loadBank(CPresetSystemEditor& editor, std::int32_t id, const char* name)
{
    ByteBuffer value;
    if (!store || !store->readBinary(name, PresetFiles::kMaxFileBytes, value)) return false;
    return PresetDataReader::loadBank(editor, id, value.view(), false) ==
           PresetDataReader::Result::Loaded;
}

bool PresetStore::loadPreset(CPresetSystemEditor& editor, std::int32_t id, const char* name)
{
    ByteBuffer value;
    if (!store || !store->readBinary(name, PresetFiles::kMaxFileBytes, value)) return false;
    return PresetDataReader::loadPreset(editor, id, value.view(), false) ==
           PresetDataReader::Result::Loaded;
}

bool PresetStore::erase(const char* name)
{
    return store && store->erase(name);
}

void PresetStore::saveLocations(const FileLocations& locations)
{
    if (!store) return;
    store->writeString(kCurrDir, locations.currentDir);
    store->writeString(kCurrBank, locations.currentBankFile);
    store->writeString(kCurrPreset, locations.currentPresetFile);
    known = locations;
}

void PresetStore::saveLocationsIfChanged(const FileLocations& locations)
{
    auto same = [](const char* a, const char* b) { return std::strcmp(a, b) == 0; };
    if (same(known.currentDir, locations.currentDir) &&
        same(known.currentBankFile, locations.currentBankFile) &&
        same(known.currentPresetFile, locations.currentPresetFile))
        return;
    saveLocations(locations);
}

void PresetStore::loadLocations(FileLocations& locations)
{
    auto load = [this](const char* name, char(&text)[FileLocations::kMaxChars + 1])
    {
        text[0] = '\0';
        if (store) store->readString(name, text, sizeof text);
    };
    load(kCurrDir, locations.currentDir);
    load(kCurrBank, locations.currentBankFile);
    load(kCurrPreset, locations.currentPresetFile);
    known = locations;
}
