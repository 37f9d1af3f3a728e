// Cutting UTF-8 names at a byte limit, and the records through which other
// threads tell the preset bar what to show.

#include "editor/presetbar/PresetBarReports.h"
#include "presets/Utf8Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>

namespace
{

TEST(Utf8Text, CutsAtTheLastWholeCharacterWithinTheLimit)
{
    const struct
    {
        const char* text;
        std::size_t maxBytes;
        std::size_t expected;
    } cases[] = {
        {"abc", 2, 2},
        {"abc", 10, 3},
        {"", 5, 0},
        {"\xC3\xA4"
         "bc",
         1, 0},                 // ä split after its lead byte
        {"a\xC3\xA4", 2, 1},    // ... at the end
        {"a\xC3\xA4", 3, 3},    // ... whole
        {"\xE2\x82\xAC", 2, 0}, // € needs 3
        {"x\xE2\x82\xAC", 4, 4},
        {"\xF0\x9F\x98\x80"
         "z",
         3, 0}, // a 4-byte emoji
        {"\xF0\x9F\x98\x80"
         "z",
         4, 4},
        {"ab\x80\x80\x80\x80", 6, 6}, // stray continuation bytes stay
        {"caf\xE9"
         "!",
         4, 3}, // Latin-1 é reads as a cut lead byte
        {"caf\xE9"
         "!",
         5, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wholeCharacterLength(c.text, c.maxBytes), c.expected);
    }
    EXPECT_EQ(wholeCharacterLength(nullptr, 5), 0u);
}

TEST(Utf8Text, CopyNeverWritesPastTheBufferNorReadsPastTheLimit)
{
    // A full 24-byte field without terminator, followed by bytes that must
    // never be read.
    char field[30];
    std::memset(field, 'n', sizeof field);
    std::memcpy(field + 22, "\xC3\xA9", 2);
    char out[8];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(copyWholeCharacters(out, 5, field, 24), 4u);
    EXPECT_STREQ(out, "nnnn");
    EXPECT_EQ(out[5], '#');

    char name[25];
    EXPECT_EQ(copyWholeCharacters(name, sizeof name, field, 24), 24u);
    EXPECT_EQ(std::string(name), std::string(22, 'n') + "\xC3\xA9");
    EXPECT_EQ(copyWholeCharacters(name, sizeof name, field, 23), 22u);

    EXPECT_EQ(copyWholeCharacters(nullptr, 4, "abc", 3), 0u);
    EXPECT_EQ(copyWholeCharacters(out, 0, "abc", 3), 0u);
}

TEST(PresetBarReports, EachReportIsTakenOnceAndDiscardDropsThem)
{
    PresetBarReports reports;
    PresetBarReports::Text names[kPresetCount];
    PresetBarReports::Text field;
    EXPECT_EQ(reports.takeEntryNames(names), 0u);
    EXPECT_FALSE(reports.takeFieldText(field));
    EXPECT_EQ(reports.takeCurrent(), -1);

    reports.reportEntryName(3, "Old");
    reports.reportEntryName(3, "Three");
    reports.reportEntryName(31, "Last");
    reports.reportEntryName(32, "Outside");
    reports.reportEntryName(-1, "Outside");
    reports.reportCurrent(40);
    reports.reportCurrent(31);
    // 23 bytes, then an é across the 24-byte limit.
    reports.reportFieldText("12345678901234567890123\xC3\xA9");
    EXPECT_EQ(reports.takeEntryNames(names), (1u << 3) | (1u << 31));
    EXPECT_STREQ(names[3], "Three");
    EXPECT_STREQ(names[31], "Last");
    EXPECT_EQ(reports.takeCurrent(), 31);
    ASSERT_TRUE(reports.takeFieldText(field));
    EXPECT_STREQ(field, "12345678901234567890123");
    EXPECT_EQ(reports.takeEntryNames(names), 0u);
    EXPECT_EQ(reports.takeCurrent(), -1);
    EXPECT_FALSE(reports.takeFieldText(field));

    reports.reportEntryName(0, "Zero");
    reports.reportCurrent(0);
    reports.reportFieldText("Zero");
    reports.discard();
    EXPECT_EQ(reports.takeEntryNames(names), 0u);
    EXPECT_EQ(reports.takeCurrent(), -1);
    EXPECT_FALSE(reports.takeFieldText(field));
}

// A reader racing a writer sees one of the texts written, whole, or nothing
// yet; never the start of one and the end of another.
TEST(PresetBarReports, TextsTakenWhileAnotherThreadWritesAreNeverTorn)
{
    const std::string texts[] = {std::string(24, 'a'), "short", std::string(23, 'b') + "c",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e"};
    const std::set<std::string> written(std::begin(texts), std::end(texts));
    PresetBarReports reports;
    std::atomic<bool> stop{false};
    std::thread writer(
        [&]
        {
            for (std::size_t i = 0; !stop.load(std::memory_order_relaxed); ++i)
            {
                const char* text = texts[i % std::size(texts)].c_str();
                reports.reportEntryName(7, text);
                reports.reportFieldText(text);
            }
        });
    // Takes until enough texts have come through (bounded, should the
    // writer never get the processor).
    int taken = 0;
    int torn = 0;
    for (long i = 0; i < 50'000'000 && taken < 10000; ++i)
    {
        PresetBarReports::Text names[kPresetCount];
        if (reports.takeEntryNames(names) & (1u << 7))
        {
            ++taken;
            torn += written.count(names[7]) == 0;
        }
        PresetBarReports::Text field;
        if (reports.takeFieldText(field))
        {
            ++taken;
            torn += written.count(field) == 0;
        }
    }
    stop = true;
    writer.join();
    EXPECT_GT(taken, 0);
    EXPECT_EQ(torn, 0);
}

} // namespace
