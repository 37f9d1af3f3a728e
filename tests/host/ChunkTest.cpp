// The host chunk as a host sees it: through the binary interface only.
#include "LoadedPlugin.h"

#include "../presets/PresetTestSupport.h"

#include <sys/mman.h>

#include <cstring>
#include <limits>

namespace
{

using presettest::Bytes;
using presettest::getWord;
using presettest::putFloat;
using presettest::putWord;

// Size of the whole bank chunk the effect returns; editedChunk keeps this size, so the truncation
// test cuts lengths below it.
constexpr std::size_t kChunkSize = 42289;
constexpr std::size_t kBlock = 8; // the bank block starts after the chunk prefix

// Offset of the value field of a value record inside the chunk.
std::size_t valueAt(int slot, int param)
{
    // The value field sits 24 bytes into a value record; the record's word at offset 4 is what the
    // rejection table calls its payload size.
    return kBlock + presettest::valueRecordOffset(slot, param) + 24;
}
std::size_t nameAt(int slot)
{
    // The name field sits 12 bytes into a name record and takes the 24 bytes editedChunk copies
    // into it.
    return kBlock + presettest::nameRecordOffset(slot) + 12;
}

// A chunk from the plug-in with slot `current` selected, a name and some
// values changed, and the global parameters (0..4, 35) left alone so that
// the load keeps them the same in every slot.
Bytes editedChunk(PluginHost& host, int current)
{
    Bytes chunk = host.getChunk();
    // The word at kBlock + 17 holds the selected slot; WholeBankEitherWay reads it as 0 after
    // construction.
    putWord(chunk, kBlock + 17, static_cast<std::uint32_t>(current));
    for (int slot : {0, current, 31})
    {
        char name[24] = {};
        std::snprintf(name, sizeof name, "Edited %d", slot);
        std::memcpy(chunk.data() + nameAt(slot), name, sizeof name);
        for (int param : {5, 17, 30})
            putFloat(chunk, valueAt(slot, param), 0.01f * static_cast<float>(slot + param));
    }
    return chunk;
}

using Chunk = LoadedPlugin;

TEST_F(Chunk, WholeBankEitherWay)
{
    const Bytes bank = host_.getChunk(false);
    ASSERT_EQ(bank.size(), kChunkSize);
    // Asking for a single preset or for the bank returns the same whole-bank bytes.
    EXPECT_EQ(host_.getChunk(true), bank);
    EXPECT_EQ(Bytes(bank.begin(), bank.begin() + 4), Bytes({0, 0, 0, 2}));
    // The prefix starts with the bytes 0, 0, 0, 2 and carries the unique identifier twice, in the
    // words at 4 and 8.
    EXPECT_EQ(getWord(bank, 4), static_cast<std::uint32_t>(host_.effect()->uniqueID));
    EXPECT_EQ(getWord(bank, 8), static_cast<std::uint32_t>(host_.effect()->uniqueID));
    EXPECT_EQ(bank[12], 0x38);
    EXPECT_EQ(getWord(bank, kBlock + 13), 1184u);
    EXPECT_EQ(getWord(bank, kBlock + 17), 0u); // preset 0 after construction
    EXPECT_EQ(getWord(bank, kBlock + 21), 42240u);
}

TEST_F(Chunk, RoundTripIntoASecondInstance)
{
    ASSERT_EQ(host_.setChunk(editedChunk(host_, 3)), 0);
    const Bytes saved = host_.getChunk();
    EXPECT_EQ(getWord(saved, kBlock + 17), 3u);
    EXPECT_EQ(host_.programName(), "Edited 3");

    PluginHost second;
    ASSERT_TRUE(second.load(ZYL_PLUGIN_PATH)) << second.error();
    EXPECT_NE(second.getChunk(), saved);
    // Calls made while loading are cleared, so the counts below cover only the selection made by
    // setChunk.
    second.clearCalls();
    EXPECT_EQ(second.setChunk(saved), 0);
    EXPECT_EQ(second.getChunk(), saved);
    EXPECT_EQ(second.programName(), "Edited 3");
    // editedChunk set parameter 17 of slot 3 to 0.01 × (3 + 17).
    EXPECT_FLOAT_EQ(second.getParameter(17), 0.01f * 20);
    std::string name;
    ASSERT_TRUE(second.programNameIndexed(31, name));
    EXPECT_EQ(name, "Edited 31");
    // The selection ends with a display update and an edit gesture on 0.
    EXPECT_GE(second.callsWith(audioMasterUpdateDisplay).size(), 1u);
    ASSERT_EQ(second.callsWith(audioMasterBeginEdit).size(), 1u);
    EXPECT_EQ(second.callsWith(audioMasterBeginEdit)[0].index, 0);
    ASSERT_EQ(second.callsWith(audioMasterEndEdit).size(), 1u);
}

TEST_F(Chunk, ByteSwappedTwinLoadsTheSameBank)
{
    ASSERT_EQ(host_.setChunk(editedChunk(host_, 12)), 0);
    const Bytes saved = host_.getChunk();
    Bytes twin(saved.begin(), saved.begin() + kBlock);
    // Only the first two prefix words are swapped; the bank block after the prefix goes through
    // swapBlock.
    putWord(twin, 0, presettest::bswap(getWord(twin, 0)));
    putWord(twin, 4, presettest::bswap(getWord(twin, 4)));
    const Bytes swappedBlock = presettest::swapBlock(Bytes(saved.begin() + kBlock, saved.end()));
    twin.insert(twin.end(), swappedBlock.begin(), swappedBlock.end());

    PluginHost second;
    ASSERT_TRUE(second.load(ZYL_PLUGIN_PATH)) << second.error();
    // A copy kept to show that setChunk reads the twin without writing into it.
    const Bytes given = twin;
    EXPECT_EQ(second.setChunk(twin), 0);
    EXPECT_EQ(twin, given) << "the host's buffer was written";
    // Read back in native order, the bank equals what the first instance saved.
    EXPECT_EQ(second.getChunk(), saved);
    // The same buffer loads again: nothing in it was swapped in place.
    EXPECT_EQ(second.setChunk(twin), 0);
    EXPECT_EQ(second.getChunk(), saved);
}

TEST_F(Chunk, ReadOnlyBufferLoads)
{
    const Bytes chunk = editedChunk(host_, 7);
    void* page =
        mmap(nullptr, chunk.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    std::memcpy(page, chunk.data(), chunk.size());
    // The page is now read-only, so any write by the effect into the buffer would fault and end
    // the test.
    ASSERT_EQ(mprotect(page, chunk.size(), PROT_READ), 0);
    EXPECT_EQ(host_.setChunk(page, static_cast<VstIntPtr>(chunk.size())), 0);
    EXPECT_EQ(host_.programName(), "Edited 7");
    munmap(page, chunk.size());
}

TEST_F(Chunk, RejectedChunksChangeNothingAndTellTheHostNothing)
{
    const Bytes before = host_.getChunk();
    const std::size_t v = valueAt(9, 9);
    const struct
    {
        const char* what;
        std::function<void(Bytes&)> change;
    } rows[] = {
        {"too short for the prefix", [](Bytes& b) { b.resize(5); }},
        {"header cut", [](Bytes& b) { b.resize(30); }},
        {"last byte missing", [](Bytes& b) { b.pop_back(); }},
        {"foreign identifier", [](Bytes& b) { putWord(b, 4, 0x41424344); }},
        {"unknown chunk type", [](Bytes& b) { putWord(b, 0, 0x05000000); }},
        {"negative record count", [](Bytes& b) { putWord(b, kBlock + 13, 0xFFFFFFFFu); }},
        {"huge record count", [](Bytes& b) { putWord(b, kBlock + 13, 0x7FFFFFFF); }},
        {"negative payload size", [&](Bytes& b) { putWord(b, v - 24 + 4, 0xFFFFFFF4u); }},
        {"value 1.5", [&](Bytes& b) { putFloat(b, v, 1.5f); }},
        {"value -0.1", [&](Bytes& b) { putFloat(b, v, -0.1f); }},
        {"value NaN", [&](Bytes& b) { putFloat(b, v, std::numeric_limits<float>::quiet_NaN()); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Bytes chunk = editedChunk(host_, 4);
        row.change(chunk);
        // Calls are cleared after the change, so an empty list proves the refused load sent no
        // notification.
        host_.clearCalls();
        // Each row changes a fresh edited chunk that would load as it was, so the -1 comes from
        // that one change.
        EXPECT_EQ(host_.setChunk(chunk), -1);
        EXPECT_TRUE(host_.calls().empty());
        EXPECT_EQ(host_.getChunk(), before);
    }
    host_.clearCalls();
    // A null pointer with a full-size length, and then a negative length, must be refused in the
    // same way.
    EXPECT_EQ(host_.dispatch(effSetChunk, 0, 42289, nullptr), -1);
    Bytes chunk = editedChunk(host_, 4);
    EXPECT_EQ(host_.setChunk(chunk.data(), -8), -1);
    EXPECT_TRUE(host_.calls().empty());
    EXPECT_EQ(host_.getChunk(), before);
}

// Every length is cut in the preset tests; through the binary interface a
// spread of lengths, each copied to an exact-size buffer.
TEST_F(Chunk, TruncatedChunksAreRejected)
{
    const Bytes before = host_.getChunk();
    const Bytes chunk = editedChunk(host_, 4);
    // Every length from 0 to 255 and each of the last 256 is tried, with steps of 97 in between.
    // For 42289 bytes: 0..255, then 256, 353, 450 and so on, then steps of 1 once n passes 42033,
    // up to 42288.
    for (std::size_t n = 0; n < chunk.size(); n += (n < 256 || n + 256 > chunk.size()) ? 1 : 97)
    {
        const Bytes cut(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_EQ(host_.setChunk(cut.data(), static_cast<VstIntPtr>(n)), -1) << n;
    }
    EXPECT_EQ(host_.getChunk(), before);
}

TEST_F(Chunk, LegacyBankChunkLoads)
{
    const PresetBank bank = presettest::makeBank("Legacy");
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped);
        Bytes legacy = presettest::legacyChunk(bank, 32, 0, 36, swapped);
        // Keep the global parameters equal in every slot, as a saved bank has them.
        for (int slot = 0; slot < 32; ++slot)
            for (int param : {0, 1, 2, 3, 4, 35})
            {
                const std::uint32_t w = presettest::floatBits(0.0f);
                // Each legacy record is 168 bytes after a 32-byte header, with its values from
                // byte 24 at 4 bytes each; 32 + 32 × 168 = 5408, the size checked below.
                putWord(legacy, 32 + slot * 168 + 24 + param * 4,
                        swapped ? presettest::bswap(w) : w);
            }
        // The word at offset 12 selects slot 18, which the program name, parameter 20 and the word
        // at kBlock + 17 then confirm.
        putWord(legacy, 12, swapped ? presettest::bswap(18u) : 18u);
        ASSERT_EQ(legacy.size(), 5408u);
        EXPECT_EQ(host_.setChunk(legacy), 0);
        EXPECT_EQ(host_.programName(), "Legacy 18");
        EXPECT_FLOAT_EQ(host_.getParameter(20), bank[18].values[20]);
        const Bytes now = host_.getChunk();
        EXPECT_EQ(getWord(now, kBlock + 17), 18u);
        std::string name;
        ASSERT_TRUE(host_.programNameIndexed(31, name));
        EXPECT_EQ(name, "Legacy 31");
    }

    const Bytes before = host_.getChunk();
    Bytes invalid = presettest::legacyChunk(bank, 32, 0);
    // Slot 5, parameter 10 set to 3.0 lies outside 0..1, so the whole legacy chunk must be refused
    // with no change and no call to the host.
    putFloat(invalid, 32 + 5 * 168 + 24 + 10 * 4, 3.0f);
    host_.clearCalls();
    EXPECT_EQ(host_.setChunk(invalid), -1);
    EXPECT_EQ(host_.getChunk(), before);
    EXPECT_TRUE(host_.calls().empty());
}

TEST_F(Chunk, ProgramNameFollowsTheNameRule)
{
    host_.setProgramName("a name of thirty characters..");
    // The 29-character name keeps its first 23 characters, and these match in the current name,
    // the indexed name and the chunk's name field.
    EXPECT_EQ(host_.programName(), "a name of thirty charac");
    std::string name;
    ASSERT_TRUE(host_.programNameIndexed(0, name));
    EXPECT_EQ(name, "a name of thirty charac");
    const Bytes chunk = host_.getChunk();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.data() + nameAt(0))),
              "a name of thirty charac");
}

} // namespace
