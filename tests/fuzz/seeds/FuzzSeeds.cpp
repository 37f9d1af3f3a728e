// Writes the seed corpora of the fuzz targets, made from valid data the
// effect itself produces: chunks, preset and bank blocks in both byte
// orders and the legacy forms, stored values, MIDI lists and parameter
// traffic. Usage: fuzz_seeds <folder>; one subfolder per target.
#include "presets/CPresetSystemEditor.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/presets/PresetTestSupport.h"

#include <filesystem>
#include <fstream>

namespace
{

using fuzz::Bytes;
namespace fs = std::filesystem;

class SeedFolder
{
  public:
    SeedFolder(const fs::path& root, const char* target) : folder(root / target)
    {
        fs::create_directories(folder);
    }
    void add(const Bytes& bytes)
    {
        std::ofstream out(folder / ("seed-" + std::to_string(count++)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

  private:
    fs::path folder;
    int count = 0;
};

Bytes prefixed(std::uint8_t first, const Bytes& rest)
{
    Bytes out{first};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// An effect whose bank differs from the factory one: other values, another
// current slot.
std::unique_ptr<RotaryEffect> changedEffect()
{
    auto effect = fuzz::freshEffect();
    for (int i = 0; i < param::kNumHostParams; ++i)
        effect->setParameter(i, static_cast<float>((i * 7) % 11) / 10.0f);
    effect->selectPreset(5);
    effect->setParameter(param::kLever, 1.0f);
    return effect;
}

Bytes bankBlock(CPresetSystemEditor& editor)
{
    std::uint8_t* block = nullptr;
    const VstInt32 size = editor.writeBankBlock(&block);
    Bytes out(block, block + (size > 0 ? size : 0));
    CPresetSystemEditor::freeBlock(block);
    return out;
}

Bytes presetBlock(CPresetSystemEditor& editor)
{
    std::uint8_t* block = nullptr;
    const VstInt32 size = editor.writePresetBlock(&block);
    Bytes out(block, block + (size > 0 ? size : 0));
    CPresetSystemEditor::freeBlock(block);
    return out;
}

void appendWord(Bytes& out, std::uint32_t w)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&w);
    out.insert(out.end(), p, p + 4);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    using namespace presettest;

    auto factory = fuzz::freshEffect();
    auto changed = changedEffect();
    CPresetSystemEditor& factoryEditor = *factory->getPresetEditor();
    CPresetSystemEditor& changedEditor = *changed->getPresetEditor();
    const Bytes banks[] = {bankBlock(factoryEditor), bankBlock(changedEditor)};
    const Bytes presets[] = {presetBlock(factoryEditor), presetBlock(changedEditor)};
    const PresetBank testBank = makeBank();

    SeedFolder chunk(root, "chunk");
    chunk.add(fuzz::chunkOf(*factory));
    chunk.add(fuzz::chunkOf(*changed));
    chunk.add(hostChunk(swapBlock(banks[1]), true));
    chunk.add(legacyChunk(testBank, kPresetCount, 3));
    chunk.add(legacyChunk(testBank, 4, 1, 20, true));

    // Selector byte: bit 0 bank, bit 1 reversed mode, bit 2 from disk.
    SeedFolder files(root, "presetfile");
    for (std::uint8_t disk : {0, 4})
        for (const Bytes& bank : banks)
        {
            files.add(prefixed(1 | disk, bank));
            files.add(prefixed(1 | 2 | disk, swapBlock(bank)));
            files.add(prefixed(1 | disk, swapBlock(bank)));
        }
    for (std::uint8_t disk : {0, 4})
        for (const Bytes& preset : presets)
        {
            files.add(prefixed(disk, preset));
            files.add(prefixed(2 | disk, swapBlock(preset)));
            files.add(prefixed(disk, swapBlock(preset)));
        }
    files.add(prefixed(4, storetest_legacy_preset_placeholder()));
    return 0;
}
