// Preset and bank files in both modes (as stored and endian-reversed), read
// from disk and through the in-memory reader. The first input byte picks
// the way in; the rest is the file. A load that fails changes nothing (a
// bank load then still selects slot 0, which each input starts on), and
// audio stays finite. One effect serves every input, restored to the
// starting state of a fresh instance first (fuzz::ReusedEffect): a fresh
// effect per input would cost most of the time, and loads that built on
// each other would give failures no single input reproduces.
#include "editor/presetbar/CPresetSystemEditor.h"
#include "presets/PresetDataReader.h"
#include "tests/fuzz/FuzzSupport.h"

#include <fstream>

namespace
{

const std::string& scratchFile()
{
    static const std::string path = fuzz::privateConfigHome() + "/fuzz-input.zyx";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t how = data[0];
    const bool bank = (how & 1) != 0;
    const bool reversed = (how & 2) != 0;
    const bool fromDisk = (how & 4) != 0;
    const std::span<const std::uint8_t> file(data + 1, size - 1);

    static fuzz::ReusedEffect reused;
    RotaryEffect* effect = &reused.restore();
    CPresetSystemEditor* editor = effect->getPresetEditor();
    fuzz::check(editor != nullptr, "no preset editor");
    const fuzz::Bytes& before = reused.startingChunk();

    bool loaded = false;
    if (fromDisk)
    {
        {
            std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(file.data()),
                      static_cast<std::streamsize>(file.size()));
        }
        loaded = bank ? editor->loadBankFileFrom(scratchFile().c_str(), reversed)
                      : editor->loadPresetFileFrom(scratchFile().c_str(), reversed);
    }
    else
    {
        const auto result =
            bank ? PresetDataReader::loadBank(*editor, effect->getBlockId(), file, reversed)
                 : PresetDataReader::loadPreset(*editor, effect->getBlockId(), file, reversed);
        loaded = result == PresetDataReader::Result::Loaded;
    }
    if (!loaded) fuzz::check(fuzz::chunkOf(*effect) == before, "failed load changed the bank");
    fuzz::checkParameters(*effect);
    fuzz::processAndCheck(*effect);
    return 0;
}
