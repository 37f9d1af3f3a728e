// Writes the seed corpora of the fuzz targets, made from valid data the
// effect itself produces: chunks, preset and bank blocks in both byte
// orders and the legacy forms, stored values, MIDI lists and parameter
// traffic. Usage: fuzz_seeds <folder>; one subfolder per target.
#include "editor/presetbar/CPresetSystemEditor.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/presets/PresetTestSupport.h"

#include <filesystem>
#include <fstream>
#include <limits>

namespace
{

using fuzz::Bytes;
namespace fs = std::filesystem;

// Writes each seed to its own file, seed-0, seed-1 and so on, in the order add is called, under a
// subfolder named for its target; numbering starts again at 0 for each folder.
class SeedFolder
{
  public:
    SeedFolder(const fs::path& root, const char* target) : folder_(root / target)
    {
        // create_directories also makes missing parents and throws
        // std::filesystem::filesystem_error if it cannot create them.
        fs::create_directories(folder_);
    }
    void add(const Bytes& bytes)
    {
        // The default ofstream mode truncates a file left from an earlier run with the same name.
        std::ofstream out(folder_ / ("seed-" + std::to_string(count_++)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

  private:
    fs::path folder_;
    int count_ = 0;
};

// Puts the target's selector byte in front of the payload: prefixed(5, {a, b}) gives {5, a, b}.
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
    // Every value stays within 0..1: i = 1 gives 7/10 = 0.7, i = 2 gives 14 % 11 / 10 = 0.3, and i
    // = 3 gives 21 % 11 / 10 = 1.0.
    for (int i = 0; i < param::kNumHostParams; ++i)
        effect->setParameter(i, static_cast<float>((i * 7) % 11) / 10.0f);
    // The values are set before the switch to slot 5, and the lever is set after it.
    effect->selectPreset(5);
    effect->setParameter(param::kLever, 1.0f);
    return effect;
}

Bytes bankBlock(CPresetSystemEditor& editor)
{
    std::uint8_t* block = nullptr;
    const VstInt32 size = editor.writeBankBlock(&block);
    // A size of zero or less gives an empty seed rather than reading from the block.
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

// Copies the word's four bytes in the machine's own byte order, so the swapped variants below
// apply bswap first.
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
        // Exit status 2 signals wrong usage, and no folder is written.
        return 2;
    }
    const fs::path root = argv[1];
    using namespace presettest;

    auto factory = fuzz::freshEffect();
    auto changed = changedEffect();
    CPresetSystemEditor& factoryEditor = *factory->getPresetEditor();
    CPresetSystemEditor& changedEditor = *changed->getPresetEditor();
    // Two sources, factory and changed, give two banks and two presets to vary.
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
    // Each bank gives three seeds per disk flag: native, swapped with the reversed bit, and
    // swapped without it. That makes 2·2·3 = 12 bank seeds.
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
    // The legacy raw forms: the identifier word, the kind byte, raw slots.
    auto legacy = [](std::uint8_t kind, int slots, int floats, bool swapped)
    {
        Bytes out;
        appendWord(out, swapped ? bswap(static_cast<std::uint32_t>(kId)) : kId);
        out.push_back(kind);
        for (int i = 0; i < slots; ++i)
            appendRawSlot(out, makeSlot(i, "Legacy"), floats, swapped);
        return out;
    };
    for (bool swapped : {false, true})
    {
        // Selectors 4 and 0 read a preset from disk and directly, and 5 and 1 do the same for a
        // bank. Each kind is written with two slot widths, in both byte orders.
        files.add(prefixed(4, legacy(PresetBlock::kKindLegacyPreset, 1, 36, swapped)));
        files.add(prefixed(0, legacy(PresetBlock::kKindLegacyPreset, 1, 12, swapped)));
        files.add(prefixed(5, legacy(PresetBlock::kKindLegacyBank, kPresetCount, 36, swapped)));
        files.add(prefixed(1, legacy(PresetBlock::kKindLegacyBank, kPresetCount, 8, swapped)));
    }

    // Selector byte: the value (bank, preset, memo A, memo B, three
    // locations); bit 7 reads it at start-up instead.
    SeedFolder settings(root, "settings");
    for (std::uint8_t startUp : {0, 0x80})
    {
        settings.add(prefixed(0 | startUp, banks[1]));
        settings.add(prefixed(0 | startUp, swapBlock(banks[0])));
        settings.add(prefixed(1 | startUp, presets[1]));
        settings.add(prefixed(2 | startUp, swapBlock(presets[1])));
        settings.add(prefixed(3 | startUp, presets[0]));
    }
    const std::string texts[] = {"/home/someone/presets/", "My bank.zyw", "Warm organ.zyl"};
    // Selectors 4, 5 and 6 carry the three location texts as raw bytes, with no terminating zero.
    for (std::uint8_t k = 0; k < 3; ++k)
        settings.add(prefixed(4 + k, Bytes(texts[k].begin(), texts[k].end())));

    // MIDIchl value byte, then 12-byte event records: type, claimed size,
    // delta frames, data bytes, null marker.
    SeedFolder midi(root, "midi");
    auto event =
        [](Bytes& out, std::uint8_t status, std::uint8_t d1, std::uint8_t d2, std::uint8_t delta)
    {
        // Each call appends exactly 12 bytes, with the delta frames held in a single byte.
        const Bytes r = {0xFF, 24, 0, 0, 0, delta, status, d1, d2, 0, 0, 0};
        out.insert(out.end(), r.begin(), r.end());
    };
    {
        Bytes wheel = {255}; // every channel
        for (std::uint8_t v : {0, 40, 64, 127, 90})
            event(wheel, 0xB0, 1, v, v / 8);
        midi.add(wheel);
        Bytes pedal = {15}; // channel 1 of 16
        event(pedal, 0xB0, 64, 127, 0);
        event(pedal, 0xB0, 64, 0, 20);
        event(pedal, 0x90, 60, 100, 3);
        midi.add(pedal);
        Bytes other = {128};
        event(other, 0xB7, 1, 127, 0);
        event(other, 0xE0, 0, 64, 1);
        midi.add(other);
    }

    // 9-byte records: operation, index word, value bits.
    SeedFolder parameters(root, "parameter");
    // Each operation appends 9 bytes: the code, then the index and the value as two words.
    auto op = [](Bytes& out, std::uint8_t code, std::int32_t index, float value)
    {
        out.push_back(code);
        appendWord(out, static_cast<std::uint32_t>(index + 4)); // the target subtracts 4
        std::uint32_t bits;
        // memcpy carries the float's exact bit pattern, including a NaN, into the word.
        std::memcpy(&bits, &value, 4);
        appendWord(out, bits);
    };
    {
        Bytes sweep;
        // Every third index from 0, set to values i%10/9 within 0..1, followed by operations 3 and
        // 4 on the same index.
        for (int i = 0; i < param::kNumIndices; i += 3)
        {
            op(sweep, 0, i, static_cast<float>(i % 10) / 9.0f);
            op(sweep, 3, i, 0.0f);
            op(sweep, 4, i, 0.0f);
        }
        op(sweep, 7, 0, 64.0f);
        parameters.add(sweep);
        Bytes odd;
        // Non-finite values (NaN and both infinities) on ordinary indexes, mixed with operation
        // codes from 0 to 7.
        op(odd, 0, param::kLever, std::numeric_limits<float>::quiet_NaN());
        op(odd, 1, 1, std::numeric_limits<float>::infinity());
        op(odd, 0, 119, -std::numeric_limits<float>::infinity());
        op(odd, 2, 119, 0.0f);
        op(odd, 5, 35, 0.0f);
        op(odd, 6, 12, 0.0f);
        op(odd, 0, 120, 0.5f);
        op(odd, 7, 0, 3.0f);
        parameters.add(odd);
    }
    return 0;
}
