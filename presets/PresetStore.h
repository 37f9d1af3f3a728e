#pragma once

#include "platform/SettingsStore.h"
#include "presets/PresetFiles.h"

#include <cstdint>
#include <memory>
#include <utility>

class PresetBankHandler;

// The preset system's values in the per-user settings store: the bank and
// preset every new instance starts with, the A/B compare memories, and the
// file locations last used. Blocks are written in this machine's byte order
// and read in either; a stored value is judged exactly like a file of the
// same kind. A store that is missing or fails changes nothing.
class PresetStore
{
  public:
    static constexpr const char* kDefaultBank = "DefaultBank";
    static constexpr const char* kDefaultPreset = "DefaultPreset";
    static constexpr const char* kMemoA = "MemoA";
    static constexpr const char* kMemoB = "MemoB";
    static constexpr const char* kCurrDir = "CurrDir";
    static constexpr const char* kCurrBank = "CurrBank";
    static constexpr const char* kCurrPreset = "CurrPreset";
    static constexpr const char* kManualPath = "ManualPath";

    explicit PresetStore(std::unique_ptr<SettingsStore> store = createUserSettingsStore()) noexcept
        : store_(std::move(store))
    {
    }

    // Control thread, all of them. Stores write the editor's block of the
    // whole bank or of the current slot under name.
    bool storeBank(PresetBankHandler& editor, const char* name);
    bool storePreset(PresetBankHandler& editor, const char* name);
    // A stored bank replaces the bank and selects the slot it names; a
    // stored preset replaces the current slot and selects it.
    bool loadBank(PresetBankHandler& editor, std::int32_t id, const char* name);
    bool loadPreset(PresetBankHandler& editor, std::int32_t id, const char* name);
    bool erase(const char* name);

    void saveLocations(const FileLocations& locations);
    // Only when they differ from what this object last read or wrote, so
    // that an instance that never chose a file does not overwrite the
    // choice another instance stored meanwhile.
    void saveLocationsIfChanged(const FileLocations& locations);
    // Each text takes its stored value; one that is missing or does not fit
    // becomes empty.
    void loadLocations(FileLocations& locations);

    SettingsStore* settings() const noexcept { return store_.get(); }
    void setSettings(std::unique_ptr<SettingsStore> replacement) noexcept
    {
        store_ = std::move(replacement);
    }

  private:
    bool storeBlock(const char* name, std::uint8_t* block, std::int32_t size);

    std::unique_ptr<SettingsStore> store_;
    FileLocations known_; // as last read from or written to the store
};
