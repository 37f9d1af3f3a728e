// The values of the per-user settings store as a new instance and the
// preset bar read them: the fuzzed bytes become one stored value (the
// first input byte picks which), then the loader for it runs, or the loads
// a new instance makes while it starts. A failed load changes nothing; file
// locations come back terminated and within their size; an instance started
// on the stored value keeps its parameters in range and its audio finite.
// One effect serves every input, restored to the starting state of a fresh
// instance first (fuzz::ReusedEffect): building one per input would cost
// almost all of the time.
#include "editor/presetbar/CPresetSystemEditor.h"
#include "platform/linux/FileSettingsStore.h"
#include "tests/fuzz/FuzzSupport.h"

#include <climits>

namespace
{

constexpr const char* kValues[] = {
    PresetStore::kDefaultBank, PresetStore::kDefaultPreset, PresetStore::kMemoA,
    PresetStore::kMemoB,       PresetStore::kCurrDir,       PresetStore::kCurrBank,
    PresetStore::kCurrPreset,
};
constexpr int kValueCount = sizeof kValues / sizeof kValues[0];

bool terminatedWithin(const char (&text)[FileLocations::kMaxChars + 1])
{
    return std::memchr(text, '\0', sizeof text) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    fuzz::privateConfigHome();
    const int which = data[0] % kValueCount;
    const bool atStartUp = (data[0] & 0x80) != 0;
    const char* name = kValues[which];

    FileSettingsStore store;
    for (const char* other : kValues)
        store.erase(other);
    static fuzz::ReusedEffect session;
    RotaryEffect* effect = &session.restore();
    const fuzz::Bytes& before = session.startingChunk();
    fuzz::check(store.writeBinary(name, {data + 1, size - 1}), "store not writable");

    if (atStartUp)
    {
        // What a new instance does with the stored values while it starts,
        // once its factory presets are in (RotaryEffect's constructor): the
        // start-up loads, then preset 0 selected.
        CPresetSystemEditor* editor = effect->getPresetEditor();
        fuzz::check(editor != nullptr, "no preset editor");
        editor->loadStartupState();
        effect->selectPreset(0);
    }
    else
    {
        CPresetSystemEditor* editor = effect->getPresetEditor();
        bool loaded = true;
        switch (which)
        {
        case 0:
            loaded = editor->loadDefaultBank();
            break;
        case 1:
            loaded = editor->loadDefaultPreset();
            break;
        case 2:
            loaded = editor->recallMemoA();
            break;
        case 3:
            loaded = editor->recallMemoB();
            break;
        default:
            editor->loadFileLocations();
            break;
        }
        if (!loaded) fuzz::check(fuzz::chunkOf(*effect) == before, "failed load changed the bank");
        const FileLocations& where = editor->presetFiles().locations();
        fuzz::check(terminatedWithin(where.currentDir) && terminatedWithin(where.currentBankFile) &&
                        terminatedWithin(where.currentPresetFile),
                    "file location not terminated");
    }
    // Text values straight from the store as well: never cut, always
    // terminated within the capacity given.
    char text[64];
    std::memset(text, 0x5A, sizeof text);
    const bool read = store.readString(name, text, 32);
    fuzz::check(std::memchr(text, '\0', 32) != nullptr, "text not terminated");
    fuzz::check(text[32] == 0x5A, "text written past its capacity");
    if (read) fuzz::check(std::strlen(text) == size - 1, "text cut or padded");
    fuzz::checkParameters(*effect);
    fuzz::processAndCheck(*effect);
    for (const char* other : kValues)
        store.erase(other);
    return 0;
}
