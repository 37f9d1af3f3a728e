/*
 * Checks the preset and bank block readers and writers against exact byte layouts, round trips,
 * byte-swapped twins, skipped records and damaged input. A bank block from writeBank is a 41-byte
 * header followed, for each slot, by a 168-byte name record and one 32-byte value record per saved
 * parameter. The single-preset block has the same shape for one slot. PresetBlock::readBank and
 * readPreset start from a bank or template the caller passes and overwrite only what the records
 * name. The legacy readers take raw 24-byte names followed by floats. The random-data test only
 * needs every reader to stay inside its bytes.
 */
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace presettest;

namespace
{

// A quiet NaN, planted as a value to show that readers refuse non-finite floats.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each int is cast to uint8_t, so callers keep values within 0..255 for them to mean the byte
// written in the literal.
Bytes expectedBytes(std::initializer_list<int> values)
{
    Bytes b;
    for (int v : values)
        b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

// Copies n bytes starting at offset at; there is no bounds check, so at + n must not exceed
// b.size().
Bytes slice(const Bytes& b, std::size_t at, std::size_t n)
{
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at),
                 b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// Holds everything readBank reports: whether the block was accepted, the resulting bank, the slot
// the block named as current, and a bit mask with bit s set for each slot s whose name record was
// read.
struct BankRead
{
    bool ok;
    PresetBank bank;
    int target;
    std::uint32_t named;
};

BankRead readBank(const Bytes& block, bool swapped, const PresetBank& before = PresetBank{},
                  const PresetSlot& templ = PresetSlot{})
{
    // The bank starts as a copy of before, so a test can see which slots a read leaves alone. The
    // target starts at -7, which no accepted block in these tests names, so a read that never sets
    // it shows up.
    BankRead r{false, before, -7, 0};
    r.ok = PresetBlock::readBank(block, swapped, templ, r.bank, r.target, r.named);
    return r;
}

TEST(PresetBlock, BankBlockLayoutByteForByte)
{
    const PresetBank bank = makeBank();
    const Bytes block = writeBank(bank, 3);
    // 42281 bytes is the 41-byte header plus 32 slots of 1320 bytes each: a 168-byte name record
    // and 36 value records of 32 bytes.
    ASSERT_EQ(block.size(), 42281u);

    EXPECT_EQ(getWord(block, 0), static_cast<std::uint32_t>(kId));
    // Header after the identifier word, as a little-endian writer lays it out.
    const Bytes header =
        expectedBytes({0x38, 0x00, 0x03, 0x00, 0x01, 0x24, 0x00, 0x00, 0x00, 0xA0, 0x04, 0x00, 0x00,
                       0x03, 0x00, 0x00, 0x00, 0x00, 0xA5, 0x00, 0x00, 0,    0,    0,    0,    0,
                       0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0});
    // In the header, the word at offset 9 is 36 (0x24). At 13 is the record count, 1184 = 32 slots
    // times 37 records (A0 04). At 17 is the current slot, 3. At 21 is the record byte total,
    // 42240 (00 A5). Every byte after that is zero.
    EXPECT_EQ(slice(block, 4, 37), header);
    // The first record is slot 0's name record: type 0, payload 156 bytes (0x9C), slot index 0, so
    // it spans 12 + 156 = 168 bytes.
    EXPECT_EQ(slice(block, 41, 12), expectedBytes({0, 0, 0, 0, 0x9C, 0, 0, 0, 0, 0, 0, 0}));
    // 168 bytes further on comes slot 0's first value record: type 1, payload 20, slot index 0.
    EXPECT_EQ(slice(block, 41 + 168, 12), expectedBytes({1, 0, 0, 0, 0x14, 0, 0, 0, 0, 0, 0, 0}));

    // The first, a middle and the last slot are checked, so an offset error that grows with the
    // slot index would show.
    for (int s : {0, 3, 31})
    {
        SCOPED_TRACE(s);
        // A name record is type 0 and payload 156, then the slot index, the 24 name bytes exactly
        // as held in the bank, and 132 zero bytes that fill out the payload.
        const std::size_t name = nameRecordOffset(s);
        EXPECT_EQ(getWord(block, name), 0u);
        EXPECT_EQ(getWord(block, name + 4), 156u);
        EXPECT_EQ(getWord(block, name + 8), static_cast<std::uint32_t>(s));
        EXPECT_EQ(std::memcmp(block.data() + name + 12, bank[s].name, 24), 0);
        EXPECT_EQ(slice(block, name + 36, 132), Bytes(132, 0));
        for (int p : {0, 17, 35})
        {
            // A value record is type 1 and payload 20, then the slot index, the parameter index,
            // two zero words, the raw float bits and a zero word: 32 bytes in all.
            const std::size_t at = valueRecordOffset(s, p);
            EXPECT_EQ(getWord(block, at), 1u);
            EXPECT_EQ(getWord(block, at + 4), 20u);
            EXPECT_EQ(getWord(block, at + 8), static_cast<std::uint32_t>(s));
            EXPECT_EQ(getWord(block, at + 12), static_cast<std::uint32_t>(p));
            EXPECT_EQ(getWord(block, at + 16), 0u);
            EXPECT_EQ(getWord(block, at + 20), 0u);
            EXPECT_EQ(getWord(block, at + 24), floatBits(bank[s].values[p]));
            EXPECT_EQ(getWord(block, at + 28), 0u);
        }
    }
}

TEST(PresetBlock, SinglePresetBlockLayout)
{
    const PresetSlot slot = makeSlot(9);
    const Bytes block = writePreset(slot);
    // The single-preset block is the same header over one slot: 41 + 1320 = 1361 bytes. Byte 4 is
    // 0x22 where the bank has 0x38, the record count is 37, and the record byte total is 1320.
    ASSERT_EQ(block.size(), 1361u);
    EXPECT_EQ(getWord(block, 0), static_cast<std::uint32_t>(kId));
    EXPECT_EQ(block[4], 0x22);
    EXPECT_EQ(getWord(block, 5), 0x01000300u);
    EXPECT_EQ(getWord(block, 9), 36u);
    EXPECT_EQ(getWord(block, 13), 37u);
    EXPECT_EQ(getWord(block, 17), 0u);
    EXPECT_EQ(getWord(block, 21), 1320u);
    EXPECT_EQ(std::memcmp(block.data() + 41 + 12, slot.name, 24), 0);
    // Walks the records by their own payload sizes, 12 + size each. Every record must carry slot
    // index 0, whichever slot the preset was made from.
    for (std::size_t at = 41; at < block.size();)
    {
        EXPECT_EQ(getWord(block, at + 8), 0u) << "record at " << at;
        at += 12 + getWord(block, at + 4);
    }
    // Parameter 35's value sits in the last value record, 41 + 168 + 35 * 32 bytes in, at offset
    // 24 within that record.
    EXPECT_EQ(getWord(block, 41 + 168 + 35 * 32 + 24), floatBits(slot.values[35]));
}

TEST(PresetBlock, ExcludedParametersAreLeftOut)
{
    // With parameters 0 and 35 left out of the mask, each slot writes 34 value records. That makes
    // 32 * 35 = 1120 records (one name and 34 values per slot) and 32 * (168 + 1088) = 40192
    // record bytes.
    PresetBlock::ParamMask saved = allParams();
    saved[35] = false;
    saved[0] = false;
    const Bytes block = writeBank(makeBank(), 0, saved);
    EXPECT_EQ(block.size(), 41u + 32u * (168u + 32u * 34u));
    EXPECT_EQ(getWord(block, 13), 32u * 35u);
    EXPECT_EQ(getWord(block, 21), 32u * (168u + 32u * 34u));
    // Slot 0's first value record names parameter 1, because parameter 0 was left out.
    EXPECT_EQ(getWord(block, 41 + 168 + 12), 1u); // first value record is parameter 1
}

TEST(PresetBlock, BankRoundTripRestoresNamesValuesAndTarget)
{
    const PresetBank bank = makeBank();
    // Reading over a bank with other names shows that every slot is replaced. Slot 17, written as
    // current, comes back as the target, and all 32 slots count as named.
    const BankRead r = readBank(writeBank(bank, 17), false, makeBank("Old"));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(sameBank(r.bank, bank));
    EXPECT_EQ(r.target, 17);
    EXPECT_EQ(r.named, 0xFFFFFFFFu);
}

TEST(PresetBlock, ByteSwappedTwinLoadsTheSameBank)
{
    const PresetBank bank = makeBank();
    // swapBlock gives the block as a writer of the other byte order would lay it out;
    // decideByteOrder recognises it from the identifier word alone.
    const Bytes twin = swapBlock(writeBank(bank, 5));
    bool swapped = false;
    ASSERT_TRUE(PresetBlock::decideByteOrder(getWord(twin, 0), kId, false, swapped));
    EXPECT_TRUE(swapped);
    const BankRead r = readBank(twin, swapped);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(sameBank(r.bank, bank));
    EXPECT_EQ(r.target, 5);

    // The single-preset reader is given swapped = true directly and must rebuild slot 4 from the
    // twin.
    PresetSlot slot;
    bool named = false;
    const Bytes presetTwin = swapBlock(writePreset(bank[4]));
    ASSERT_TRUE(PresetBlock::readPreset(presetTwin, true, PresetSlot{}, slot, named));
    EXPECT_TRUE(sameSlot(slot, bank[4]));
}

TEST(PresetBlock, ByteOrderDecision)
{
    const std::uint32_t id = static_cast<std::uint32_t>(kId);
    const std::uint32_t palindrome = 0x41424241; // reads the same either way
    // A word is accepted when it equals the block identifier read in either order. reversedFirst
    // only matters when both readings match, as with the palindrome: false then keeps native
    // order, and true picks swapped.
    const struct
    {
        std::uint32_t word;
        std::uint32_t blockId;
        bool reversedFirst;
        bool accepted;
        bool swapped;
    } rows[] = {
        {id, id, false, true, false},
        {bswap(id), id, false, true, true},
        {id, id, true, true, false},
        {bswap(id), id, true, true, true},
        {0x12345678, id, false, false, false},
        {palindrome, palindrome, false, true, false},
        {palindrome, palindrome, true, true, true},
    };
    for (const auto& row : rows)
    {
        // swapped starts opposite to the expected answer, so a call that never writes it fails the
        // check.
        bool swapped = !row.swapped;
        EXPECT_EQ(PresetBlock::decideByteOrder(row.word, static_cast<std::int32_t>(row.blockId),
                                               row.reversedFirst, swapped),
                  row.accepted)
            << std::hex << row.word;
        // swapped is checked only for accepted words; for refused ones the test makes no demand on
        // it.
        if (row.accepted)
        {
            EXPECT_EQ(swapped, row.swapped) << std::hex << row.word;
        }
    }
}

TEST(PresetBlock, SkippedRecordsAndTargetsOutsideTheBank)
{
    const PresetBank before = makeBank("Old");
    const PresetBank bank = makeBank();
    // Each row changes one thing in a valid bank block with slot 4 current, and the block is read
    // over the Old bank. Every row must still be accepted. Slots 40 and -1 fall back to slot 0.
    // Values whose records are skipped come out as 0 from the PresetSlot{} template, because the
    // slot's name record reset the slot to that template. A record count of 0 reads nothing at
    // all, yet the target still comes from the header.
    const struct
    {
        const char* what;
        std::function<void(Bytes&)> change;
        int target;
        std::function<bool(const PresetBank&)> check;
    } rows[] = {
        {"current preset 40 selects slot 0", [](Bytes& b) { putWord(b, 17, 40); }, 0,
         [&](const PresetBank& r) { return sameBank(r, bank); }},
        {"current preset -1 selects slot 0", [](Bytes& b) { putWord(b, 17, 0xFFFFFFFFu); }, 0,
         [&](const PresetBank& r) { return sameBank(r, bank); }},
        {"value record for parameter 36 is skipped",
         [](Bytes& b)
         {
             // The skipped record carries 7.0, which is refused when it is read as a value, so a
             // skipped record is never checked for range.
             putWord(b, valueRecordOffset(2, 7) + 12, 36);
             putFloat(b, valueRecordOffset(2, 7) + 24, 7.0f);
         },
         4,
         [&](const PresetBank& r)
         { return r[2].values[7] == 0.0f && r[3].values[7] == bank[3].values[7]; }},
        {"value record for parameter -1 is skipped",
         [](Bytes& b) { putWord(b, valueRecordOffset(2, 7) + 12, 0xFFFFFFFFu); }, 4,
         [&](const PresetBank& r) { return r[2].values[7] == 0.0f; }},
        {"records of preset 40 are skipped",
         [](Bytes& b)
         {
             // Both slot 6's name record and its parameter 0 value record are moved to slot 40.
             putWord(b, nameRecordOffset(6) + 8, 40);
             putWord(b, valueRecordOffset(6, 0) + 8, 40);
         },
         4,
         [&](const PresetBank& r)
         {
             // Without its name record slot 6 is not reset: it keeps the old
             // name and takes the other 35 values.
             return std::strcmp(r[6].name, "Old 6") == 0 && r[6].values[0] == before[6].values[0] &&
                    r[6].values[1] == bank[6].values[1];
         }},
        {"unknown record types are skipped",
         [](Bytes& b) { putWord(b, valueRecordOffset(1, 3), 7); }, 4,
         [&](const PresetBank& r)
         { return r[1].values[3] == 0.0f && r[1].values[4] == bank[1].values[4]; }},
        {"no records", [](Bytes& b) { putWord(b, 13, 0); }, 4,
         [&](const PresetBank& r) { return sameBank(r, before); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Bytes block = writeBank(bank, 4);
        row.change(block);
        // Native byte order, over the Old bank, so slots and values the block does not reach keep
        // their old contents.
        const BankRead r = readBank(block, false, before);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.target, row.target);
        EXPECT_TRUE(row.check(r.bank));
    }
}

// Each row breaks a valid bank block in one way; every one of them must be
// refused as a whole.
TEST(PresetBlock, MalformedBankBlocksAreRejected)
{
    // v is slot 5's parameter 9 record, in the middle of the data, and last is the final record,
    // so damage is tried both in the middle and at the very end.
    const std::size_t v = valueRecordOffset(5, 9);
    const std::size_t last = valueRecordOffset(31, 35);
    // A count of 1185 is one more than the 1184 records present. A last payload of 21 runs one
    // byte past the end. A name payload of 23 cannot hold the 24-byte name. A value payload of 15
    // stops before the 4-byte value at payload offset 12. A 40-byte block lacks the 41-byte
    // header.
    const struct
    {
        const char* what;
        std::function<void(Bytes&)> change;
    } rows[] = {
        {"negative record count", [](Bytes& b) { putWord(b, 13, 0xFFFFFFFFu); }},
        {"record count beyond the data", [](Bytes& b) { putWord(b, 13, 1185); }},
        {"huge record count", [](Bytes& b) { putWord(b, 13, 0x7FFFFFFF); }},
        {"negative payload size",
         [&](Bytes& b) { putWord(b, v + 4, static_cast<std::uint32_t>(-12)); }},
        {"most negative payload size", [&](Bytes& b) { putWord(b, v + 4, 0x80000000u); }},
        {"huge payload size", [&](Bytes& b) { putWord(b, v + 4, 0x7FFFFFFF); }},
        {"last payload one byte too long", [&](Bytes& b) { putWord(b, last + 4, 21); }},
        {"name record shorter than a name",
         [](Bytes& b) { putWord(b, nameRecordOffset(0) + 4, 23); }},
        {"value record shorter than its value", [&](Bytes& b) { putWord(b, v + 4, 15); }},
        {"value 1.5", [&](Bytes& b) { putFloat(b, v + 24, 1.5f); }},
        {"value -0.1", [&](Bytes& b) { putFloat(b, v + 24, -0.1f); }},
        {"value NaN", [&](Bytes& b) { putFloat(b, v + 24, kNaN); }},
        {"value infinity",
         [&](Bytes& b) { putFloat(b, v + 24, std::numeric_limits<float>::infinity()); }},
        {"invalid value in the last record", [&](Bytes& b) { putFloat(b, last + 24, 2.0f); }},
        {"header cut short", [](Bytes& b) { b.resize(40); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Bytes block = writeBank(makeBank(), 4);
        row.change(block);
        EXPECT_FALSE(readBank(block, false).ok);
        // swapBlock also reverses the planted words, so the swapped twin carries the same damage
        // and must be refused when read as swapped.
        EXPECT_FALSE(readBank(swapBlock(block), true).ok);
    }
}

TEST(PresetBlock, ValidValueBoundsAreAccepted)
{
    // 0 and 1 are the ends of the accepted range. 1.0001, 1.5, -0.1, 2, NaN and infinity are
    // refused elsewhere in this file.
    for (float value : {0.0f, 1.0f, -0.0f})
    {
        Bytes block = writeBank(makeBank(), 0);
        putFloat(block, valueRecordOffset(0, 0) + 24, value);
        const BankRead r = readBank(block, false);
        ASSERT_TRUE(r.ok) << value;
        EXPECT_EQ(r.bank[0].values[0], value);
    }
}

TEST(PresetBlock, NamesAreStoredByTheNameRule)
{
    // Each 24-byte field is planted as slot 8's name in a bank block and as the name of a
    // single-preset block. Both readers must store the same 24 bytes: at most 23 name bytes, with
    // zeros from the first terminator, or from byte 23, onward.
    const struct
    {
        const char* what;
        Bytes nameField;
        std::string stored;
    } rows[] = {
        {"24 bytes without terminator keep 23", Bytes(24, 'x'), std::string(23, 'x')},
        {"23 characters stay",
         []
         {
             Bytes b(24, 'y');
             b[23] = 0;
             return b;
         }(),
         std::string(23, 'y')},
        {"bytes after the terminator become zero",
         []
         {
             Bytes b(24, 'z');
             b[3] = 0;
             return b;
         }(),
         "zzz"},
        {"empty name", Bytes(24, 0), ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Bytes block = writeBank(makeBank(), 0);
        std::memcpy(block.data() + nameRecordOffset(8) + 12, row.nameField.data(), 24);
        const BankRead r = readBank(block, false);
        ASSERT_TRUE(r.ok);
        // All 24 bytes are compared, so any leftover byte after the terminator would show.
        char expected[24] = {};
        std::memcpy(expected, row.stored.data(), row.stored.size());
        EXPECT_EQ(std::memcmp(r.bank[8].name, expected, 24), 0);

        Bytes preset = writePreset(makeSlot(1));
        std::memcpy(preset.data() + 41 + 12, row.nameField.data(), 24);
        PresetSlot slot;
        bool named = false;
        ASSERT_TRUE(PresetBlock::readPreset(preset, false, PresetSlot{}, slot, named));
        // named tells that the single-preset block held a name record.
        EXPECT_TRUE(named);
        EXPECT_EQ(std::memcmp(slot.name, expected, 24), 0);
    }
}

TEST(PresetBlock, NameRecordResetsItsSlotToTheTemplate)
{
    PresetSlot templ = makeSlot(0, "Template");
    Bytes block = writeBank(makeBank(), 0);
    // Only the name record of slot 2.
    Bytes small(block.begin(), block.begin() + 41);
    // Keeps the header and slot 2's 168-byte name record only, then sets the record count to 1.
    // The record byte total at offset 21 still describes a full bank, and the read is accepted
    // anyway.
    small.insert(small.end(), block.begin() + static_cast<std::ptrdiff_t>(nameRecordOffset(2)),
                 block.begin() + static_cast<std::ptrdiff_t>(nameRecordOffset(2) + 168));
    putWord(small, 13, 1);
    // The name record resets slot 2 to the template, apart from the name it carries. Slot 3, which
    // has no records in this block, keeps its old contents.
    const BankRead r = readBank(small, false, makeBank("Old"), templ);
    ASSERT_TRUE(r.ok);
    EXPECT_STREQ(r.bank[2].name, "Bank slot 2");
    for (int k = 0; k < kPresetValueCount; ++k)
        EXPECT_EQ(r.bank[2].values[k], templ.values[k]);
    EXPECT_STREQ(r.bank[3].name, "Old 3");
    EXPECT_EQ(r.named, 1u << 2);
}

TEST(PresetBlock, SinglePresetReadStartsFromTheTemplate)
{
    const PresetSlot templ = makeSlot(7, "Template");
    const PresetSlot source = makeSlot(12);
    Bytes block = writePreset(source);
    putWord(block, 13, 1 + 10); // name and parameters 0..9 only
    PresetSlot slot;
    bool named = false;
    // Records past the count are not read, though the data holds them, so parameters 10 to 35 come
    // from the template.
    ASSERT_TRUE(PresetBlock::readPreset(block, false, templ, slot, named));
    EXPECT_STREQ(slot.name, source.name);
    EXPECT_EQ(slot.values[9], source.values[9]);
    EXPECT_EQ(slot.values[10], templ.values[10]);

    // 0xFFFFFFF0 and 0xFFFFFFF4 read as -16 and -12. The value row puts 1.0001 into parameter 4's
    // record. Dropping the last byte cuts the final record short.
    const struct
    {
        const char* what;
        std::function<void(Bytes&)> change;
    } rejected[] = {
        {"negative record count", [](Bytes& b) { putWord(b, 13, 0xFFFFFFF0u); }},
        {"value above 1", [](Bytes& b) { putFloat(b, 41 + 168 + 4 * 32 + 24, 1.0001f); }},
        {"negative payload", [](Bytes& b) { putWord(b, 41 + 4, 0xFFFFFFF4u); }},
        {"records beyond the data", [](Bytes& b) { b.pop_back(); }},
    };
    for (const auto& row : rejected)
    {
        SCOPED_TRACE(row.what);
        Bytes bad = writePreset(source);
        row.change(bad);
        EXPECT_FALSE(PresetBlock::readPreset(bad, false, templ, slot, named));
    }
}

// Bank chunks are cut at every length through the effect; here the
// single-preset block, which only the file and settings readers see.
TEST(PresetBlock, EveryTruncatedPresetBlockIsRejected)
{
    const Bytes preset = writePreset(makeSlot(3));
    // Every prefix is tried, from 0 bytes up to one short of the full 1361.
    for (std::size_t n = 0; n < preset.size(); ++n)
    {
        const Bytes cut(preset.begin(), preset.begin() + static_cast<std::ptrdiff_t>(n));
        PresetSlot slot;
        bool named;
        ASSERT_FALSE(PresetBlock::readPreset(cut, false, PresetSlot{}, slot, named)) << n;
    }
}

// Arbitrary bytes, and valid blocks with random words planted in them, must
// never make a reader step outside the data (the sanitizer build checks).
TEST(PresetBlock, RandomDataNeverReadsOutsideTheBytes)
{
    // A fixed seed gives the same rounds on every run, so a failure repeats.
    std::mt19937 rng(20261212);
    const Bytes valid = writeBank(makeBank(), 1);
    for (int round = 0; round < 3000; ++round)
    {
        Bytes data;
        // Even rounds are up to 2047 random bytes. Odd rounds plant four random words in a valid
        // bank block and then cut it to a random length, from 0 up to its full size.
        if (round % 2 == 0)
        {
            data.resize(rng() % 2048);
            for (auto& b : data)
                b = static_cast<std::uint8_t>(rng());
            // The count word ends at byte 17, so shorter data has no count to set.
            if (data.size() >= 17) putWord(data, 13, rng() % 64); // small counts walk further
        }
        else
        {
            data = valid;
            for (int k = 0; k < 4; ++k)
                putWord(data, rng() % (data.size() - 3), rng());
            data.resize(rng() % (data.size() + 1));
        }
        PresetBank bank{};
        int target = 0;
        std::uint32_t named = 0;
        PresetSlot slot;
        bool flag;
        // Every third round reads as byte-swapped.
        const bool swapped = round % 3 == 0;
        // Return values are ignored; only how the readers touch memory is under test.
        PresetBlock::readBank(data, swapped, PresetSlot{}, bank, target, named);
        PresetBlock::readPreset(data, swapped, PresetSlot{}, slot, flag);
        // Legacy float counts of 0..63 and bank counts of -4..35 include negative counts and
        // counts larger than the data holds.
        PresetBlock::readLegacyPreset(data, swapped, static_cast<int>(rng() % 64), PresetSlot{},
                                      allParams(), slot);
        PresetBlock::readLegacyBank(data, swapped, static_cast<int>(rng() % 40) - 4,
                                    static_cast<int>(rng() % 40) - 4, PresetSlot{}, allParams(),
                                    bank);
    }
}

TEST(PresetBlock, LegacyPresetReadsTheRawSlot)
{
    const PresetSlot source = makeSlot(20);
    const PresetSlot templ = makeSlot(1, "Template");
    // expectTaken is the float count, capped at the 36 parameters and at the floats present. So a
    // count of 40 over 40 floats takes 36, and a count of 20 over 36 floats takes 20.
    const struct
    {
        const char* what;
        int floatsInData;
        int floatCount;
        bool swapped;
        int expectTaken; // values taken from the data, the rest from the template
    } rows[] = {
        {"36 floats", 36, 36, false, 36},
        {"swapped", 36, 36, true, 36},
        {"fewer floats", 10, 10, false, 10},
        {"no floats", 0, 0, false, 0},
        {"more floats than parameters", 40, 40, false, 36},
        {"count below the data", 36, 20, false, 20},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Bytes data;
        // Writes the source's 24-byte name followed by its first floatsInData values, byte-swapped
        // when the row asks.
        appendRawSlot(data, source, row.floatsInData, row.swapped);
        PresetSlot slot;
        ASSERT_TRUE(PresetBlock::readLegacyPreset(data, row.swapped, row.floatCount, templ,
                                                  allParams(), slot));
        EXPECT_STREQ(slot.name, source.name);
        for (int k = 0; k < kPresetValueCount; ++k)
            EXPECT_EQ(slot.values[k], k < row.expectTaken ? source.values[k] : templ.values[k])
                << k;
    }

    PresetBlock::ParamMask loadable = allParams();
    // A parameter left out of the loadable mask keeps the template's value, though the data holds
    // one for it.
    loadable[5] = false;
    Bytes data;
    appendRawSlot(data, source, 36);
    PresetSlot slot;
    ASSERT_TRUE(PresetBlock::readLegacyPreset(data, false, 36, templ, loadable, slot));
    EXPECT_EQ(slot.values[5], templ.values[5]);
    EXPECT_EQ(slot.values[6], source.values[6]);
}

TEST(PresetBlock, LegacyPresetRejections)
{
    const PresetSlot source = makeSlot(20);
    const struct
    {
        const char* what;
        std::size_t keepBytes;
        int floatCount;
        int badValueAt; // -1: none
    } rows[] = {
        {"shorter than its name", 23, 0, -1},
        {"shorter than its count", 24 + 4 * 36 - 1, 36, -1},
        {"negative count", 24 + 4 * 36, -1, -1},
        {"value out of range", 24 + 4 * 36, 36, 3},
        {"invalid value past the sizes of old writers", 24 + 4 * 36, 36, 35},
    };
    // A full 36-float slot is 24 + 144 = 168 bytes. 23 bytes cannot hold the name, 167 bytes fall
    // one short of 36 floats, and a NaN at value 3 or at value 35 must refuse the whole read.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Bytes data;
        appendRawSlot(data, source, 36);
        if (row.badValueAt >= 0)
            putFloat(data, 24 + 4 * static_cast<std::size_t>(row.badValueAt), kNaN);
        data.resize(row.keepBytes);
        PresetSlot slot;
        EXPECT_FALSE(PresetBlock::readLegacyPreset(data, false, row.floatCount, PresetSlot{},
                                                   allParams(), slot));
    }
}

TEST(PresetBlock, LegacyBankReadsRawSlots)
{
    const PresetBank source = makeBank();
    for (int floats : {36, 12, 0, 40})
    {
        for (bool swapped : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << floats << " floats, swapped " << swapped);
            Bytes data;
            // 32 raw slots written back to back, each a name followed by floats values.
            for (int i = 0; i < kPresetCount; ++i)
                appendRawSlot(data, source[i], floats, swapped);
            // Starting from the Old bank and a named template shows that every slot's name is
            // replaced, and that values past floats come from the template.
            PresetBank bank = makeBank("Old");
            const PresetSlot templ = makeSlot(3, "Template");
            ASSERT_TRUE(PresetBlock::readLegacyBank(data, swapped, kPresetCount, floats, templ,
                                                    allParams(), bank));
            for (int i : {0, 13, 31})
            {
                EXPECT_STREQ(bank[i].name, source[i].name);
                for (int k = 0; k < kPresetValueCount; ++k)
                    EXPECT_EQ(bank[i].values[k],
                              k < floats ? source[i].values[k] : templ.values[k]);
            }
        }
    }
}

TEST(PresetBlock, LegacyBankRejections)
{
    const PresetBank source = makeBank();
    Bytes full;
    for (int i = 0; i < kPresetCount; ++i)
        appendRawSlot(full, source[i], 36);
    // full is 32 slots of 168 bytes, 5376 in all. A count of 33 asks for a slot the data lacks,
    // and the NaN row replaces the last float of the last slot.
    const struct
    {
        const char* what;
        std::size_t keepBytes;
        int presets;
        int floats;
        std::size_t badValueAt; // byte offset of a NaN, 0 for none
    } rows[] = {
        {"no presets", full.size(), 0, 36, 0},
        {"negative preset count", full.size(), -3, 36, 0},
        {"negative float count", full.size(), 32, -1, 0},
        {"last slot cut by one byte", full.size() - 1, 32, 36, 0},
        {"count larger than the data", full.size(), 33, 36, 0},
        {"invalid value in the last slot", full.size(), 32, 36, full.size() - 4},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Bytes data = full;
        if (row.badValueAt) putFloat(data, row.badValueAt, kNaN);
        data.resize(row.keepBytes);
        PresetBank bank{};
        EXPECT_FALSE(PresetBlock::readLegacyBank(data, false, row.presets, row.floats, PresetSlot{},
                                                 allParams(), bank));
    }
}

TEST(PresetBlock, LegacyCountsNeverImplyMoreThanTheData)
{
    const struct
    {
        // By the rows, presetFloats is (size - 29) / 4 rounded down, or -1 below 29 bytes.
        // bankFloats is ((size - 5) / 32 - 24) / 4 rounded down, or -1 below 773 bytes. For size
        // 5412: (5412 - 29) / 4 = 1345, and 5407 / 32 = 168, (168 - 24) / 4 = 36.
        std::int64_t size;
        std::int64_t presetFloats;
        std::int64_t bankFloats;
    } rows[] = {
        {0, -1, -1},
        {26, -1, -1}, // the truncating formula would claim 0 floats and read 24 name bytes
        {28, -1, -1},
        {29, 0, -1},
        {32, 0, -1},
        {29 + 4 * 36, 36, -1},
        {5 + 32 * 24 - 1, 185, -1},
        {5 + 32 * 24, 186, 0},
        {5 + 32 * 168, 1338, 36},
        {5 + 32 * 168 + 31, 1345, 36},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.size);
        EXPECT_EQ(PresetBlock::legacyPresetFloatCount(row.size), row.presetFloats);
        EXPECT_EQ(PresetBlock::legacyBankFloatsPerPreset(row.size), row.bankFloats);
        // Any count claimed must fit the size: 29 + 4 * floats bytes for a preset, and 5 + 32 *
        // (24 + 4 * floats) for a bank.
        if (row.presetFloats >= 0)
        {
            EXPECT_LE(29 + 4 * row.presetFloats, row.size);
        }
        if (row.bankFloats >= 0)
        {
            EXPECT_LE(5 + 32 * (24 + 4 * row.bankFloats), row.size);
        }
    }
}

TEST(PresetSlotName, NameRuleOnStore)
{
    // The field is first filled with 0x55, so every byte the rule must zero is checked. At most 23
    // text bytes are kept, and never more than maxBytes; every later byte is zero. A null text
    // stores an empty name.
    const struct
    {
        const char* text;
        std::size_t maxBytes;
        const char* stored;
    } rows[] = {
        {"Short", 24, "Short"},
        {"exactly twenty-three ch", 24, "exactly twenty-three ch"},
        {"twenty-four characters!!", 24, "twenty-four characters!"},
        {"a name of thirty characters..", 24, "a name of thirty charac"},
        {"cut by the caller", 5, "cut b"},
        {"", 24, ""},
        {nullptr, 24, ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text ? row.text : "(null)");
        char name[24];
        std::memset(name, 0x55, sizeof name);
        storePresetName(name, row.text, row.maxBytes);
        char expected[24] = {};
        std::memcpy(expected, row.stored, std::strlen(row.stored));
        EXPECT_EQ(std::memcmp(name, expected, 24), 0);
    }
    // Storing a name onto itself with the default limit must leave it unchanged.
    char name[24] = "self assignment";
    storePresetName(name, name);
    EXPECT_STREQ(name, "self assignment");
}

} // namespace
