// Preset and bank files as the render host reads them: both byte orders,
// the legacy forms, damaged files, and the bank chunk it hands the plug-in.
#include "apps/zyl-render/PresetFile.h"
#include "apps/zyl-render/RenderError.h"
#include "apps/zyl-render/VstHostedEffect.h"
#include "tests/render/RenderTestFiles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <fstream>

namespace
{

constexpr std::int32_t kId = 0x5A74376B; // 'Zt7k'

// Writes blocks the way the plug-in lays them out, in either byte order.
class BlockWriter
{
  public:
    // `bigEndian` picks the byte order used for every word and float this writer emits.
    explicit BlockWriter(bool bigEndian) : big_(bigEndian) {}
    void word(std::uint32_t w)
    {
        // Byte i takes bits 24 - 8i when big-endian and bits 8i otherwise. So 0x01000300 is
        // written as 01 00 03 00 in big-endian and as 00 03 00 01 in little-endian.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(w >> (big_ ? 24 - 8 * i : 8 * i)));
    }
    // A float is stored as its raw bit pattern, in the same byte order as the words.
    void value(float v) { word(std::bit_cast<std::uint32_t>(v)); }
    void name(const std::string& n, std::size_t size)
    {
        // Fixed width: shorter names are padded with zero bytes and longer ones are cut, with no
        // terminator left when the name fills the field.
        for (std::size_t i = 0; i < size; ++i)
            bytes.push_back(i < n.size() ? static_cast<std::uint8_t>(n[i]) : 0);
    }
    // The header is 4 + 1 + 5 * 4 + 16 = 41 bytes: the record count sits at offset 13 and the
    // current preset at offset 17, the offsets the tests below poke.
    void header(std::uint8_t kind, std::int32_t records, std::int32_t current)
    {
        word(static_cast<std::uint32_t>(kId));
        bytes.push_back(kind);
        word(0x01000300);
        word(36);
        word(static_cast<std::uint32_t>(records));
        word(static_cast<std::uint32_t>(current));
        word(0); // records size: readers go by the record count
        name("", 16);
    }
    // 3 words plus a 156-byte name gives 168 bytes per name record.
    void nameRecord(int preset, const std::string& n)
    {
        word(0);
        word(156);
        word(static_cast<std::uint32_t>(preset));
        name(n, 156);
    }
    // 8 words gives 32 bytes per value record, with the value itself starting at byte 24 of the
    // record.
    void valueRecord(int preset, std::uint32_t parameter, float v)
    {
        word(1);
        word(20);
        word(static_cast<std::uint32_t>(preset));
        word(parameter);
        word(0);
        word(0);
        value(v);
        word(0);
    }
    void save(const std::string& path) const
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<std::uint8_t> bytes;

  private:
    bool big_;
};

// Slot s holds name "P<s>" and value (s + p) / 100 for parameter p.
float slotValue(int slot, int parameter)
{
    return static_cast<float>(slot + parameter) / 100.0f;
}

// Each slot has one name record and 36 value records, so 32 slots make 32 * 37 = 1184 records.
BlockWriter bankBlock(bool big, int current)
{
    BlockWriter w(big);
    w.header(0x38, 32 * 37, current);
    for (int s = 0; s < 32; ++s)
    {
        w.nameRecord(s, "P" + std::to_string(s));
        for (int p = 0; p < 36; ++p)
            w.valueRecord(s, static_cast<std::uint32_t>(p), slotValue(s, p));
    }
    return w;
}

// Only the corner slots 0 and 31, and within them parameters 0 and 35, are compared.
void expectBank(const PresetFileData& data, int current)
{
    ASSERT_TRUE(data.bank);
    ASSERT_EQ(data.slots.size(), 32u);
    EXPECT_EQ(data.currentPreset, current);
    for (int s = 0; s < 32; s += 31)
    {
        EXPECT_EQ(data.slots[static_cast<std::size_t>(s)].name, "P" + std::to_string(s));
        ASSERT_EQ(data.slots[static_cast<std::size_t>(s)].values.size(), 36u);
        for (int p = 0; p < 36; p += 35)
            EXPECT_EQ(data.slots[static_cast<std::size_t>(s)].values[static_cast<std::size_t>(p)],
                      slotValue(s, p));
    }
}

} // namespace

TEST(PresetFile, BanksReadInBothByteOrdersAndTheLegacyForm)
{
    ScratchFolder folder;
    for (const bool big : {false, true})
    {
        SCOPED_TRACE(big ? "byte-swapped" : "native");
        bankBlock(big, 7).save(folder / "bank.zyw");
        expectBank(readPresetFile(folder / "bank.zyw", true, kId), 7);
    }
    // Legacy: the identifier and kind, then 32 raw slots of a name and 36 floats.
    BlockWriter legacy(false);
    legacy.word(static_cast<std::uint32_t>(kId));
    legacy.bytes.push_back(0x37);
    for (int s = 0; s < 32; ++s)
    {
        legacy.name("P" + std::to_string(s), 24);
        for (int p = 0; p < 36; ++p)
            legacy.value(slotValue(s, p));
    }
    legacy.save(folder / "legacy.zyw");
    expectBank(readPresetFile(folder / "legacy.zyw", true, kId), 0);
}

TEST(PresetFile, PresetsGoToOneSlotWhateverIndexTheyCarry)
{
    ScratchFolder folder;
    // Big-endian, with three records: one name record and two value records. The records carry
    // preset index 9, yet the file still fills the single slot 0.
    BlockWriter w(true);
    w.header(0x22, 3, 0);
    w.nameRecord(9, "Swapped Horn");
    w.valueRecord(9, 2, 0.75f);
    w.valueRecord(9, 40, 0.5f); // not a stored parameter: skipped
    w.save(folder / "one.zyl");
    const PresetFileData data = readPresetFile(folder / "one.zyl", false, kId);
    ASSERT_EQ(data.slots.size(), 1u);
    EXPECT_EQ(data.slots[0].name, "Swapped Horn");
    ASSERT_EQ(data.slots[0].values.size(), 36u);
    EXPECT_EQ(data.slots[0].values[2], 0.75f);
    // Slot values are optional, so a parameter that the file does not mention stays empty rather
    // than defaulting to a value.
    EXPECT_FALSE(data.slots[0].values[3].has_value());

    // The legacy preset form has kind byte 0x21, then one 24-byte name and 36 floats.
    BlockWriter legacy(false);
    legacy.word(static_cast<std::uint32_t>(kId));
    legacy.bytes.push_back(0x21);
    legacy.name("Old", 24);
    for (int p = 0; p < 36; ++p)
        legacy.value(p / 36.0f);
    legacy.save(folder / "legacy.zyl");
    const PresetFileData old = readPresetFile(folder / "legacy.zyl", false, kId);
    EXPECT_EQ(old.slots[0].name, "Old");
    EXPECT_EQ(old.slots[0].values[35], 35 / 36.0f);
}

TEST(PresetFile, DamagedOrForeignFilesAreRefused)
{
    ScratchFolder folder;
    const auto bytesOf = [](BlockWriter w) { return w.bytes; };
    std::vector<std::uint8_t> outOfRange = bytesOf(bankBlock(false, 0));
    // The first value record's value (slot 0, parameter 0) becomes 1.5.
    const float bad = 1.5f;
    // 41 header bytes, then the 168-byte name record of slot 0, then 24 bytes into the first value
    // record lands on its value field.
    std::memcpy(outOfRange.data() + 41 + 168 + 24, &bad, 4);
    std::vector<std::uint8_t> negativeCount = bytesOf(bankBlock(false, 0));
    // The record count is little-endian at offset 13, so byte 16 is its top byte; 0xFF there makes
    // the count negative.
    negativeCount[13 + 3] = 0xFF;
    std::vector<std::uint8_t> foreign = bytesOf(bankBlock(false, 0));
    // Flipping the lowest bit of the first byte changes the identifier while leaving every other
    // byte valid.
    foreign[0] ^= 1;
    std::vector<std::uint8_t> truncated = bytesOf(bankBlock(false, 0));
    truncated.resize(truncated.size() - 10);

    const struct
    {
        const char* title;
        std::vector<std::uint8_t> bytes;
        bool bank;
        const char* message;
    } cases[] = {
        {"value outside 0..1", outOfRange, true, "parameter 0 of preset 0 holds 1.5"},
        {"negative record count", negativeCount, true, "is damaged"},
        {"other plug-in's identifier", foreign, true, "is not a bank file of this plug-in (Zt7k)"},
        {"cut short", truncated, true, "is cut short"},
        {"bank where a preset is wanted", bytesOf(bankBlock(false, 0)), false,
         "is a bank file, not a preset file"},
        {"too short for anything", {0x6B, 0x37}, false, "too short"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        BlockWriter file(false);
        file.bytes = c.bytes;
        file.save(folder / "file");
        try
        {
            // `c.bank` says whether a bank or a preset file is asked for, which is what turns a
            // sound bank into the "not a preset file" case.
            readPresetFile(folder / "file", c.bank, kId);
            ADD_FAILURE() << "accepted";
        }
        catch (const RenderError& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(PresetFile, BankChunkCarriesTheBankInTheHostChunkLayout)
{
    ScratchFolder folder;
    bankBlock(true, 4).save(folder / "bank.zyw");
    const PresetFileData data = readPresetFile(folder / "bank.zyw", true, kId);
    // The file says its current preset is 4, but the chunk is built to select 2, and it is written
    // little-endian even though the file was big-endian.
    const std::vector<std::uint8_t> chunk = bankChunk(data, kId, 2);

    // Type word 0x02000000 and identifier, then a native block: 32 slots of
    // a 168-byte name record and 36 value records of 32 bytes.
    ASSERT_EQ(chunk.size(), 8u + 41u + 32u * (168u + 36u * 32u));
    EXPECT_EQ(std::vector<std::uint8_t>(chunk.begin(), chunk.begin() + 4),
              (std::vector<std::uint8_t>{0, 0, 0, 2}));
    // Offset 12 is 8 bytes of chunk prefix plus 4 bytes of identifier, so it holds the block's
    // kind byte.
    EXPECT_EQ(chunk[12], 0x38);
    EXPECT_EQ(chunk[8 + 17], 2); // the preset it selects

    BlockWriter back(false);
    // Dropping the 8-byte chunk prefix leaves a block that reads back as a bank file.
    back.bytes.assign(chunk.begin() + 8, chunk.end());
    back.save(folder / "again.zyw");
    PresetFileData again = readPresetFile(folder / "again.zyw", true, kId);
    expectBank(again, 2);
}

TEST(PresetFile, ThePluginTakesBanksAndPresetSelectionsThroughItsChunk)
{
    ScratchFolder folder;
    VstHostedEffect effect(ZYL_PLUGIN_PATH);
    const std::vector<std::string> names = presetNames(effect);
    ASSERT_GE(names.size(), 4u);

    selectPreset(effect, names[3]);
    EXPECT_EQ(effect.chunk(false).at(8 + 17), 3);
    selectPreset(effect, "2"); // numbered from 1, as the manual and --list count
    EXPECT_EQ(effect.chunk(false).at(8 + 17), 1);

    // The plug-in's own bank, renamed and changed in slot 0, as a bank file.
    std::vector<std::uint8_t> state = effect.chunk(false);
    BlockWriter file(false);
    file.bytes.assign(state.begin() + 8, state.end());
    file.save(folder / "own.zyw");
    PresetFileData bank = readPresetFile(folder / "own.zyw", true, effect.uniqueId());
    bank.slots[0].name = "From File";
    bank.slots[0].values[5] = 0.125f;
    // The bank is rebuilt to select preset 0, and its prefix is stripped again so it can be stored
    // as a file.
    file.bytes = bankChunk(bank, effect.uniqueId(), 0);
    file.bytes.erase(file.bytes.begin(), file.bytes.begin() + 8);
    file.save(folder / "changed.zyw");

    applyBankFile(effect, folder / "changed.zyw");
    EXPECT_EQ(presetNames(effect).at(0), "From File");
    EXPECT_EQ(effect.parameter(5), 0.125f);
    // The current preset now comes from the bank file, which selects 0.
    EXPECT_EQ(effect.chunk(false).at(8 + 17), 0);

    // A preset file changes the current preset only: values and name.
    BlockWriter one(false);
    // Two records: one name record and one value record, for parameter 5 only.
    one.header(0x22, 2, 0);
    one.nameRecord(0, "Single");
    one.valueRecord(0, 5, 0.25f);
    one.save(folder / "one.zyl");
    applyPresetFile(effect, folder / "one.zyl");
    EXPECT_EQ(effect.parameter(5), 0.25f);
    EXPECT_EQ(presetNames(effect).at(0), "Single");
    // Other slots keep the names they had before the preset file was applied.
    EXPECT_EQ(presetNames(effect).at(1), names[1]);
}
