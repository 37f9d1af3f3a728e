/*
 * Tests CPresetSystemEffect through TestEffect from PresetTestSupport, which records host
 * callbacks, parameter writes with their loading flag, and what the editor object is told. The
 * bank has 32 slots of 36 values, and helpers such as makeBank, writeBank, hostChunk and
 * legacyChunk produce expected states and chunk bytes. Tests cover preset selection, parameter and
 * name access, getChunk and setChunk for host-wrapped bank chunks in both byte orders and for
 * legacy raw-bank chunks, and the editor's block readers and writers. Each rejection test checks
 * through expectUntouched that a refused load leaves the bank, the selection and every record
 * unchanged.
 */
#include "PresetTestSupport.h"

#include "presets/HostChunk.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <functional>
#include <limits>
#include <random>

using namespace presettest;

namespace
{

// Host opcode numbers compared against the opcodes recorded in hostCalls.
constexpr VstInt32 kUpdateDisplay = 42;
constexpr VstInt32 kBeginEdit = 43;
constexpr VstInt32 kEndEdit = 44;

// Copies the chunk getChunk exposes into a Bytes value; a size of 0 or less or a null pointer
// gives an empty result instead of a read.
Bytes chunkOf(TestEffect& effect, bool isPreset = false)
{
    void* data = nullptr;
    const VstInt32 size = effect.getChunk(&data, isPreset);
    if (size <= 0 || data == nullptr) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return Bytes(bytes, bytes + size);
}

// An empty Bytes is passed as a null pointer with size 0, so the empty case always takes the
// null-pointer path.
VstInt32 setChunk(TestEffect& effect, Bytes data)
{
    return effect.setChunk(data.empty() ? nullptr : data.data(),
                           static_cast<VstInt32>(data.size()));
}

// A load that was rejected leaves the bank and selection as they were and
// tells nobody.
void expectUntouched(TestEffect& effect, const PresetBank& bank, int current)
{
    EXPECT_TRUE(sameBank(effect.bank(), bank));
    EXPECT_EQ(effect.getCurrentPreset(), current);
    EXPECT_TRUE(effect.hostCalls.empty());
    EXPECT_TRUE(effect.paramCalls.empty());
    EXPECT_TRUE(effect.editorObject->menuNames.empty());
    EXPECT_TRUE(effect.editorObject->shownSlots.empty());
}

// Selecting slot 7 writes all 36 values in index order with the loading flag set and clears the
// flag afterwards. It then makes three host calls: the display update, then begin and end edit for
// parameter 0.
TEST(PresetSystemEffect, SelectPresetAppliesTheSlotWhileLoadingThenNotifiesTheHost)
{
    TestEffect effect;
    effect.fill(makeBank(), 0);
    effect.selectPreset(7);
    EXPECT_EQ(effect.getCurrentPreset(), 7);
    ASSERT_EQ(effect.paramCalls.size(), 36u);
    for (int k = 0; k < 36; ++k)
    {
        EXPECT_EQ(effect.paramCalls[k].index, k);
        EXPECT_EQ(effect.paramCalls[k].value, makeSlot(7).values[k]);
        EXPECT_TRUE(effect.paramCalls[k].loading);
    }
    EXPECT_FALSE(effect.isLoadingPreset());
    ASSERT_EQ(effect.hostCalls.size(), 3u);
    EXPECT_EQ(effect.hostCalls[0].opcode, kUpdateDisplay);
    EXPECT_EQ(effect.hostCalls[1].opcode, kBeginEdit);
    EXPECT_EQ(effect.hostCalls[1].index, 0);
    EXPECT_EQ(effect.hostCalls[2].opcode, kEndEdit);
    EXPECT_EQ(effect.hostCalls[2].index, 0);
    EXPECT_EQ(effect.getParameter(3), makeSlot(7).values[3]);
}

TEST(PresetSystemEffect, SelectPresetIgnoresIndicesOutsideTheBank)
{
    TestEffect effect;
    effect.fill(makeBank(), 5);
    // -1, 32 (one past slot 31), a large index and INT_MIN must each leave slot 5 selected with no
    // parameter or host call.
    for (int index : {-1, 32, 1000, std::numeric_limits<int>::min()})
    {
        effect.selectPreset(index);
        EXPECT_EQ(effect.getCurrentPreset(), 5);
    }
    EXPECT_TRUE(effect.paramCalls.empty());
    EXPECT_TRUE(effect.hostCalls.empty());
}

TEST(PresetSystemEffect, ParametersMirrorTheCurrentSlot)
{
    TestEffect effect;
    effect.fill(makeBank(), 2);
    // Parameter 35, the last one, is written into the current slot 2 and read back from it.
    effect.setParameter(35, 0.25f);
    EXPECT_EQ(effect.presetMemory().value(2, 35), 0.25f);
    EXPECT_EQ(effect.getParameter(35), 0.25f);
    // Calling the base setParameter directly with 36 or -1 writes nothing; slot 1 still equalling
    // makeSlot(1) shows no neighbour was hit, and reads outside 0 to 35 return -1.0.
    effect.CPresetSystemEffect::setParameter(36, 0.5f);
    effect.CPresetSystemEffect::setParameter(-1, 0.5f);
    EXPECT_TRUE(sameSlot(effect.presetMemory().slot(1), makeSlot(1)));
    EXPECT_EQ(effect.getParameter(36), -1.0f);
    EXPECT_EQ(effect.getParameter(-1), -1.0f);
}

TEST(PresetSystemEffect, ProgramNamesFollowTheNameRule)
{
    TestEffect effect;
    effect.fill(makeBank(), 4);
    // The 29-character name is cut to 24 characters in the slot, which is what the editor is
    // shown. getProgramName writes exactly 25 bytes, 23 characters plus zeros at 23 and 24,
    // leaving byte 25 at the 0x55 fill.
    char name[] = "a name of thirty characters..";
    effect.setProgramName(name);
    char text[64];
    std::memset(text, 0x55, sizeof text);
    effect.getProgramName(text);
    EXPECT_STREQ(text, "a name of thirty charac");
    EXPECT_EQ(text[24], '\0');
    EXPECT_EQ(text[25], 0x55); // 25 bytes written, no more
    ASSERT_EQ(effect.editorObject->shownNames.size(), 1u);
    EXPECT_EQ(effect.editorObject->shownNames[0], "a name of thirty charact");
    EXPECT_TRUE(effect.hostCalls.empty()); // no host refresh

    // Unlike setProgramName, setPresetName makes one display-update host call; a null name leaves
    // the stored name as it was.
    effect.setPresetName("renamed");
    EXPECT_STREQ(effect.presetMemory().name(4), "renamed");
    ASSERT_EQ(effect.hostCalls.size(), 1u);
    EXPECT_EQ(effect.hostCalls[0].opcode, kUpdateDisplay);
    effect.setPresetName(nullptr);
    EXPECT_STREQ(effect.presetMemory().name(4), "renamed");
}

TEST(PresetSystemEffect, ProgramNameIndexedCoversTheBank)
{
    TestEffect effect;
    effect.fill(makeBank(), 0);
    char text[32];
    // The category argument is not checked, so 0 and -1 both work. Slot indices 0 to 31 succeed,
    // while 32, -1 or a null buffer fail.
    EXPECT_TRUE(effect.getProgramNameIndexed(0, 31, text));
    EXPECT_STREQ(text, "Bank slot 31");
    EXPECT_TRUE(effect.getProgramNameIndexed(-1, 0, text));
    EXPECT_STREQ(text, "Bank slot 0");
    EXPECT_FALSE(effect.getProgramNameIndexed(0, 32, text));
    EXPECT_FALSE(effect.getProgramNameIndexed(0, -1, text));
    EXPECT_FALSE(effect.getProgramNameIndexed(0, 0, nullptr));
}

TEST(PresetSystemEffect, GetChunkIsTheWholeBankEitherWay)
{
    TestEffect effect;
    effect.fill(makeBank(), 3);
    // The chunk is an 8-byte prefix, the chunk-type word 0,0,0,2 and the kId word, followed by
    // exactly the block writeBank builds for current slot 3. The bank and preset requests return
    // the same bytes, and no host call is made.
    const Bytes chunk = chunkOf(effect, false);
    ASSERT_EQ(chunk.size(), 42289u);
    EXPECT_EQ(chunkOf(effect, true), chunk);
    EXPECT_EQ(Bytes(chunk.begin(), chunk.begin() + 4), Bytes({0, 0, 0, 2}));
    EXPECT_EQ(getWord(chunk, 4), static_cast<std::uint32_t>(kId));
    EXPECT_EQ(chunk[12], 0x38);
    EXPECT_EQ(Bytes(chunk.begin() + 8, chunk.end()), writeBank(makeBank(), 3));
    EXPECT_TRUE(effect.hostCalls.empty());
}

// A chunk from one instance loads into another holding a different bank. The bank, selection 11
// and parameter values carry over, the editor's bar gets all 32 names and slot 11, and the host
// gets three calls beginning with the display update.
TEST(PresetSystemEffect, ChunkRoundTripIntoASecondInstance)
{
    TestEffect source;
    source.fill(makeBank(), 11);
    const Bytes chunk = chunkOf(source);

    TestEffect target;
    target.fill(makeBank("Other"), 0);
    EXPECT_EQ(setChunk(target, chunk), 0);
    EXPECT_TRUE(sameBank(target.bank(), makeBank()));
    EXPECT_EQ(target.getCurrentPreset(), 11);
    EXPECT_EQ(target.getParameter(20), makeSlot(11).values[20]);
    // The bar learns every name and the selection.
    EXPECT_EQ(target.editorObject->menuNames.size(), 32u);
    EXPECT_EQ(target.editorObject->menuNames[31], "Bank slot 31");
    EXPECT_EQ(target.editorObject->shownSlots, std::vector<int>({11}));
    ASSERT_EQ(target.hostCalls.size(), 3u);
    EXPECT_EQ(target.hostCalls[0].opcode, kUpdateDisplay);
}

TEST(PresetSystemEffect, SwappedTwinLoadsTwiceAndTheHostBufferStaysAsGiven)
{
    // hostChunk is given a byte-swapped bank block and told it is swapped. Loading twice from the
    // same buffer must give the same result each time, and the buffer must still equal the
    // original bytes, so any swapping has to leave the caller's bytes as given.
    const Bytes twin = hostChunk(swapBlock(writeBank(makeBank(), 6)), true);
    Bytes buffer = twin;
    TestEffect effect;
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        effect.fill(makeBank("Other"), 0);
        EXPECT_EQ(effect.setChunk(buffer.data(), static_cast<VstInt32>(buffer.size())), 0);
        EXPECT_TRUE(sameBank(effect.bank(), makeBank()));
        EXPECT_EQ(effect.getCurrentPreset(), 6);
        EXPECT_EQ(buffer, twin);
    }
}

TEST(PresetSystemEffect, ReadOnlyChunkMemoryIsEnough)
{
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped);
        const Bytes block = writeBank(makeBank(), 9);
        const Bytes chunk = hostChunk(swapped ? swapBlock(block) : block, swapped);
        // An anonymous private page is filled with the chunk and then made read-only, so a write
        // to it during setChunk would fault; both byte orders must still load and select slot 9.
        void* page =
            mmap(nullptr, chunk.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(page, MAP_FAILED);
        std::memcpy(page, chunk.data(), chunk.size());
        ASSERT_EQ(mprotect(page, chunk.size(), PROT_READ), 0);
        TestEffect effect;
        effect.fill(makeBank("Other"), 0);
        EXPECT_EQ(effect.setChunk(page, static_cast<VstInt32>(chunk.size())), 0);
        EXPECT_EQ(effect.getCurrentPreset(), 9);
        munmap(page, chunk.size());
    }
}

TEST(PresetSystemEffect, RejectedChunksChangeNothing)
{
    // Each row damages a copy of a valid host chunk, with offsets past the 8-byte prefix
    // addressing the bank block. 8 + 13 is the word these rows treat as the record count.
    // valueRecordOffset(slot, k) locates a value record whose payload size sits 4 bytes in and
    // whose float sits 24 bytes in; 1.5, -0.1 and NaN there are all refused.
    const Bytes good = hostChunk(writeBank(makeBank(), 8));
    const struct
    {
        const char* what;
        std::function<void(Bytes&)> change;
    } rows[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"shorter than the prefix", [](Bytes& b) { b.resize(7); }},
        {"prefix only", [](Bytes& b) { b.resize(8); }},
        {"header cut", [](Bytes& b) { b.resize(48); }},
        {"other identifier", [](Bytes& b) { putWord(b, 4, 0x6B37745A + 1); }},
        {"other chunk type", [](Bytes& b) { putWord(b, 0, 0x03000000); }},
        {"chunk type of the other byte order", [](Bytes& b) { putWord(b, 0, 2); }},
        {"negative record count", [](Bytes& b) { putWord(b, 8 + 13, 0xFFFFFFFFu); }},
        {"huge record count", [](Bytes& b) { putWord(b, 8 + 13, 0x7FFFFFFF); }},
        {"negative payload",
         [](Bytes& b) { putWord(b, 8 + valueRecordOffset(0, 0) + 4, 0xFFFFFFF4u); }},
        {"value 1.5", [](Bytes& b) { putFloat(b, 8 + valueRecordOffset(30, 2) + 24, 1.5f); }},
        {"value -0.1", [](Bytes& b) { putFloat(b, 8 + valueRecordOffset(0, 0) + 24, -0.1f); }},
        {"value NaN",
         [](Bytes& b) {
             putFloat(b, 8 + valueRecordOffset(4, 4) + 24, std::numeric_limits<float>::quiet_NaN());
         }},
        {"last byte missing", [](Bytes& b) { b.pop_back(); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A fresh effect per row, so each refusal is checked against the same starting bank and
        // slot 2.
        TestEffect effect;
        effect.fill(makeBank("Other"), 2);
        Bytes chunk = good;
        row.change(chunk);
        EXPECT_EQ(setChunk(effect, chunk), -1);
        expectUntouched(effect, makeBank("Other"), 2);
    }
    TestEffect effect;
    effect.fill(makeBank("Other"), 2);
    // A null pointer with a non-zero size and a negative size are both refused and leave state
    // unchanged.
    EXPECT_EQ(effect.setChunk(nullptr, 42289), -1);
    Bytes chunk = good;
    EXPECT_EQ(effect.setChunk(chunk.data(), -12), -1);
    expectUntouched(effect, makeBank("Other"), 2);
}

TEST(PresetSystemEffect, TruncatedChunksAtEveryLengthChangeNothing)
{
    const Bytes chunk = hostChunk(writeBank(makeBank(), 8));
    TestEffect effect;
    effect.fill(makeBank("Other"), 2);
    // Every proper prefix of a valid chunk, from 0 bytes up to one byte short, must be refused
    // with no host call. The same effect is reused across lengths, so a partial load at any length
    // would show in the final check.
    for (std::size_t n = 0; n < chunk.size(); ++n)
    {
        // An exact-size copy, so that the sanitizer build sees any read past its end.
        ASSERT_EQ(
            setChunk(effect, Bytes(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n))),
            -1)
            << n;
        ASSERT_TRUE(effect.hostCalls.empty()) << n;
    }
    expectUntouched(effect, makeBank("Other"), 2);
}

// The legacy form derives its slot stride from the size, so a shorter chunk
// can still be a valid one; what must hold is that nothing is read outside
// the bytes and that chunks too short for 32 names are refused.
TEST(PresetSystemEffect, TruncatedLegacyChunksStayInsideTheirBytes)
{
    // 5408 bytes is a 32-byte head plus 32 slots of 168 bytes, each slot a 24-byte name and 36
    // four-byte values.
    const Bytes chunk = legacyChunk(makeBank(), 32, 8);
    ASSERT_EQ(chunk.size(), 5408u);
    // 800 bytes is the head plus 32 bare 24-byte names, the smallest size that gives every slot a
    // whole name.
    const std::size_t shortestLoadable = 32 + 32 * 24;
    TestEffect effect;
    // Every length is tried up to 64 bytes past that minimum, then every seventh. Shorter lengths
    // must fail, and any refused length must leave the refilled bank untouched.
    for (std::size_t n = 0; n < chunk.size(); n += (n < shortestLoadable + 64 ? 1 : 7))
    {
        effect.fill(makeBank("Other"), 2);
        const VstInt32 result =
            setChunk(effect, Bytes(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n)));
        if (n < shortestLoadable)
        {
            ASSERT_EQ(result, -1) << n;
        }
        if (result == -1)
        {
            expectUntouched(effect, makeBank("Other"), 2);
        }
    }
}

TEST(PresetSystemEffect, LegacyBankChunkLoadsSlotsAndSelectsItsCurrentWord)
{
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped);
        TestEffect effect;
        effect.fill(makeBank("Other"), 0);
        // The arguments are the slot count, the current word 21, 36 values per slot and the byte
        // order. Both orders must load the bank and select slot 21 without sending names to the
        // editor's bar.
        const Bytes chunk = legacyChunk(makeBank(), 32, 21, 36, swapped);
        ASSERT_EQ(chunk.size(), 5408u);
        EXPECT_EQ(setChunk(effect, chunk), 0);
        EXPECT_TRUE(sameBank(effect.bank(), makeBank()));
        EXPECT_EQ(effect.getCurrentPreset(), 21);
        EXPECT_TRUE(effect.editorObject->menuNames.empty()); // this path never told the bar
    }
}

TEST(PresetSystemEffect, LegacyBankChunkShapes)
{
    // Slot 0 is set before initPresetSystem so it becomes the template. Filling the bank
    // afterwards leaves the template as it was, and it supplies every value a short legacy slot
    // lacks.
    const PresetSlot templ = makeSlot(0, "Template");
    const struct
    {
        const char* what;
        int count;
        int current;
        int floats;
        int loadedSlots;   // slots replaced from the chunk
        int valuesPerSlot; // values taken, the rest from the template
        int selected;
    } rows[] = {
        {"fewer floats per slot", 32, 3, 10, 32, 10, 3},
        {"more floats than parameters", 32, 3, 50, 32, 36, 3},
        {"names only", 32, 3, 0, 32, 0, 3},
        {"fewer slots", 4, 2, 36, 4, 36, 2},
        {"more slots than the bank", 40, 1, 36, 32, 36, 1},
        {"current preset 40 selects 0", 32, 40, 36, 32, 36, 0},
        {"current preset -1 selects 0", 32, -1, 36, 32, 36, 0},
    };
    // With 10 values per slot, values 0 to 9 come from the chunk and 10 to 35 from the template.
    // With 4 slots, slots 4 to 31 keep the old bank. A count of 40 loads only 32 slots, and a
    // current word of 40 or -1 selects slot 0.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        TestEffect effect;
        effect.presetMemory().setSlot(0, templ);
        effect.initPresetSystem();
        PresetBank old = makeBank("Other");
        effect.fill(old, 5);
        const PresetBank source = makeBank();
        ASSERT_EQ(setChunk(effect, legacyChunk(source, row.count, row.current, row.floats)), 0);
        const PresetBank loaded = effect.bank();
        for (int i = 0; i < kPresetCount; ++i)
        {
            // Slots past the loaded count must equal the bank that was there before, names and
            // values alike.
            if (i >= row.loadedSlots)
            {
                EXPECT_TRUE(sameSlot(loaded[i], old[i])) << i;
                continue;
            }
            EXPECT_STREQ(loaded[i].name, source[i].name);
            for (int k = 0; k < kPresetValueCount; ++k)
                EXPECT_EQ(loaded[i].values[k],
                          k < row.valuesPerSlot ? source[i].values[k] : templ.values[k]);
        }
        EXPECT_EQ(effect.getCurrentPreset(), row.selected);
    }
}

// Each row builds a legacy chunk, then does one of three things: changes the word at byte 8 that
// these rows use as the slot count, cuts the length, or plants an invalid value. Every row must be
// refused with nothing changed.
TEST(PresetSystemEffect, MalformedLegacyChunksChangeNothing)
{
    const struct
    {
        const char* what;
        std::function<Bytes()> make;
    } rows[] = {
        {"count 0",
         []
         {
             Bytes b = legacyChunk(makeBank(), 32, 0);
             putWord(b, 8, 0);
             return b;
         }},
        {"negative count",
         []
         {
             Bytes b = legacyChunk(makeBank(), 32, 0);
             putWord(b, 8, 0xFFFFFFFFu);
             return b;
         }},
        {"most negative count",
         []
         {
             Bytes b = legacyChunk(makeBank(), 32, 0);
             putWord(b, 8, 0x80000000u);
             return b;
         }},
        {"huge count",
         []
         {
             Bytes b = legacyChunk(makeBank(), 32, 0);
             putWord(b, 8, 0x7FFFFFFF);
             return b;
         }},
        {"stride below a name",
         []
         {
             Bytes b = legacyChunk(makeBank(), 32, 0);
             // 799 bytes is one short of 32 bare names, so the derived stride would be under 24
             // bytes.
             b.resize(32 + 32 * 24 - 1);
             return b;
         }},
        {"head only",
         []
         {
             Bytes b = legacyChunk(makeBank(), 32, 0);
             b.resize(32);
             return b;
         }},
        {"head cut",
         []
         {
             Bytes b = legacyChunk(makeBank(), 32, 0);
             b.resize(31);
             return b;
         }},
        {"value above 1",
         []
         {
             Bytes b = legacyChunk(makeBank(), 32, 0);
             // 32 + 168 × 31 + 24 + 4 × 35 is the last value of the last slot: the head, 31 whole
             // slots, slot 31's name, then value 35.
             putFloat(b, 32 + 168 * 31 + 24 + 4 * 35, 1.5f);
             return b;
         }},
        {"value NaN",
         []
         {
             Bytes b = legacyChunk(makeBank(), 32, 0);
             // 32 + 24 is the first value of slot 0; the next row's 32 + 168 × 7 + 24 is the first
             // value of slot 7.
             putFloat(b, 32 + 24, std::numeric_limits<float>::quiet_NaN());
             return b;
         }},
        {"negative value",
         []
         {
             Bytes b = legacyChunk(makeBank(), 32, 0);
             putFloat(b, 32 + 168 * 7 + 24, -0.5f);
             return b;
         }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        TestEffect effect;
        effect.fill(makeBank("Other"), 2);
        EXPECT_EQ(setChunk(effect, row.make()), -1);
        expectUntouched(effect, makeBank("Other"), 2);
    }
}

TEST(PresetSystemEffect, RandomChunksNeverReadOutsideTheirBytes)
{
    // A fixed seed makes failures repeatable; rounds alternate between the legacy chunk on even
    // rounds and the host chunk on odd ones.
    std::mt19937 rng(7);
    TestEffect effect;
    const Bytes valid = hostChunk(writeBank(makeBank(), 1));
    const Bytes legacy = legacyChunk(makeBank(), 32, 1);
    for (int round = 0; round < 2000; ++round)
    {
        Bytes data = round % 2 ? valid : legacy;
        for (int k = 0; k < 3; ++k)
            putWord(data, 8 + rng() % (data.size() - 11), rng() % 4 ? rng() % 256 : rng());
        // The data is then cut to a random length from 0 to its full size.
        data.resize(rng() % (data.size() + 1));
        const PresetBank before = effect.bank();
        // A refused chunk must leave the bank as it was; an accepted one becomes the starting bank
        // for the next round.
        if (setChunk(effect, data) == -1)
        {
            ASSERT_TRUE(sameBank(effect.bank(), before));
        }
        effect.clearRecords();
    }
}

TEST(PresetSystemEffect, EditorReadersLoadSinglePresetsIntoTheCurrentSlot)
{
    TestEffect effect;
    effect.fill(makeBank("Other"), 6);
    const Bytes preset = writePreset(makeSlot(25));
    // A single-preset block loads into the current slot 6 only, and the editor is shown that
    // slot's new name.
    ASSERT_TRUE(effect.editorObject->readPresetBlock(preset.data(), preset.size(), false));
    EXPECT_TRUE(sameSlot(effect.presetMemory().slot(6), makeSlot(25)));
    EXPECT_TRUE(sameSlot(effect.presetMemory().slot(5), makeSlot(5, "Other")));
    EXPECT_EQ(effect.getCurrentPreset(), 6);
    EXPECT_EQ(effect.editorObject->shownNames, std::vector<std::string>({"Bank slot 25"}));

    effect.clearRecords();
    Bytes negative = preset;
    // This read gets a negative word at byte 13 and the next gets 1.5 in a value. Neither may
    // touch slot 6, call the host or show a name.
    putWord(negative, 13, 0xFFFFFFFFu);
    EXPECT_FALSE(effect.editorObject->readPresetBlock(negative.data(), negative.size(), false));
    Bytes invalid = writePreset(makeSlot(3));
    putFloat(invalid, 41 + 168 + 24, 1.5f);
    EXPECT_FALSE(effect.editorObject->readPresetBlock(invalid.data(), invalid.size(), false));
    EXPECT_TRUE(sameSlot(effect.presetMemory().slot(6), makeSlot(25)));
    EXPECT_TRUE(effect.hostCalls.empty());
    EXPECT_TRUE(effect.editorObject->shownNames.empty());

    Bytes raw;
    appendRawSlot(raw, makeSlot(30), 36);
    // A raw legacy preset of 36 values (168 bytes) also lands in slot 6; one byte short is
    // refused.
    ASSERT_TRUE(effect.editorObject->readLegacyPreset(raw.data(), raw.size(), false, 36));
    EXPECT_TRUE(sameSlot(effect.presetMemory().slot(6), makeSlot(30)));
    EXPECT_FALSE(effect.editorObject->readLegacyPreset(raw.data(), raw.size() - 1, false, 36));
}

TEST(PresetSystemEffect, EditorWritersAndLegacyBankReader)
{
    TestEffect effect;
    effect.fill(makeBank(), 13);
    std::uint8_t* block = nullptr;
    const VstInt32 size = effect.editorObject->writePresetBlock(&block);
    // The preset block is 1361 bytes and matches writePreset for slot 13; the caller releases it
    // through CPresetSystemEditor::freeBlock.
    ASSERT_EQ(size, 1361);
    EXPECT_EQ(Bytes(block, block + size), writePreset(makeSlot(13)));
    CPresetSystemEditor::freeBlock(block);

    Bytes raw;
    for (int i = 0; i < kPresetCount; ++i)
        appendRawSlot(raw, makeSlot(i, "Raw"), 36);
    // 32 raw slots of 36 values (5376 bytes) replace the whole bank, select slot 0 and send all 32
    // names to the bar; four bytes short is refused.
    ASSERT_TRUE(effect.editorObject->readLegacyBank(raw.data(), raw.size(), false, 32, 36));
    EXPECT_TRUE(sameBank(effect.bank(), makeBank("Raw")));
    EXPECT_EQ(effect.getCurrentPreset(), 0);
    EXPECT_EQ(effect.editorObject->menuNames.size(), 32u);
    EXPECT_FALSE(effect.editorObject->readLegacyBank(raw.data(), raw.size() - 4, false, 32, 36));
}

TEST(PresetSystemEffect, TemplateIsSlotZeroWhenThePresetSystemStarts)
{
    TestEffect effect;
    effect.presetMemory().assign(makeBank());
    // The template is copied from slot 0 when the preset system starts, and resetting slot 9
    // copies it back.
    effect.initPresetSystem();
    EXPECT_TRUE(sameSlot(effect.templatePreset(), makeSlot(0)));
    effect.resetPresetToTemplate(9);
    EXPECT_TRUE(sameSlot(effect.presetMemory().slot(9), makeSlot(0)));
    // Indices 32 and -1 are outside the bank, and nothing is expected of these calls beyond
    // returning.
    effect.resetPresetToTemplate(32); // ignored
    effect.resetPresetToTemplate(-1);
}

TEST(PresetSystemEffect, EditorObjectWithoutWindow)
{
    TestEffect effect;
    // Without a window, open fails for a null parent and for a plain int address. isOpen stays
    // false, and close can still be called.
    EXPECT_FALSE(effect.editorObject->open(nullptr));
    int parent = 0;
    EXPECT_FALSE(effect.editorObject->open(&parent));
    EXPECT_FALSE(effect.editorObject->isOpen());
    effect.editorObject->close();
}

} // namespace
