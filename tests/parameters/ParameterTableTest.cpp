/*
 * Checks the static parameter table in param: host names, internal names, and which indices are
 * nameless, stored, global or reserved. It also checks host defaults, fixed values of internal
 * indices, stepped position counts and the ordered internalDefaults sequence. Each test compares
 * the table's lookups with hand-listed expectations. Several tests sweep a few indices past both
 * ends of the range to pin down out-of-range results. The last test ties the pieces together: each
 * default assignment must equal hostDefault below kNumHostParams and fixedValue from there on.
 */
#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace
{

TEST(ParameterTable, HostParameterNamesAreTheShortNames)
{
    // The array is sized by kNumHostParams. More names than that will not compile, and fewer leave
    // null entries that EXPECT_STREQ reports as unequal. Counting along the rows puts the four
    // empty names at 31 to 34 and MIDIchl at 35.
    const char* const expected[param::kNumHostParams] = {
        "Bypass",   "CPUmode",  "Lever",    "Speed",  "Stop",      "Mech",      "Bottom", "LoMid",
        "Presence", "TopShlf",  "Setup",    "Input",  "Type",      "Drive",     "Size",   "Color",
        "Amount",   "HSlowSpd", "HFastSpd", "HAccel", "HDecel",    "HDistance", "HHPF",   "HGain",
        "DSlowSpd", "DFastSpd", "DAccel",   "DDecel", "DDistance", "DLPF",      "DGain",  "",
        "",         "",         "",         "MIDIchl"};
    for (int i = 0; i < param::kNumHostParams; ++i)
    {
        // Adds the index to any failure message, since the loop body alone would not say which
        // name failed.
        SCOPED_TRACE(i);
        EXPECT_STREQ(param::name(i), expected[i]);
        // The nine-character cap is applied to every host slot, including the empty reserved ones.
        EXPECT_LE(std::strlen(param::name(i)), 9u);
    }
}

// Internal indices lie beyond the host range, and their names keep spaces, digits, parentheses and
// arrows. Some exceed nine characters, as in "Early Refl. Virtual Room Size".
TEST(ParameterTable, InternalNamesKeepTheirPunctuation)
{
    const struct
    {
        int index;
        const char* name;
    } rows[] = {
        {param::kHornGain, "Horn Gain"},
        {param::kHornMic2Distance, "Horn Mic2 Distance"},
        {param::kHornRay2BackSides, "Horn Ray 2 (back/sides)"},
        {param::kHornRays7to10Misc, "Horn Rays 7-10 (misc)"},
        {param::kHornZAxisRays, "Horn Z-axis rays"},
        {param::kDrumOpenBackMode, "Drum Open Back Mode"},
        {param::kAmpPostDriveGain, "Amp Post-drive Gain"},
        {param::kDrumToTubeFeedback, "Drum->Tube feedback"},
        {param::kHornToDrumFeedback, "Horn->Drum feedback"},
        {param::kEarlyReflRoomSize, "Early Refl. Room Size"},
        {param::kEarlyReflVirtualRoomSize, "Early Refl. Virtual Room Size"},
        {param::kBypassSpeakers, "Bypass Speakers (Amp Only)"},
        {param::kHornAmplitudeClip, "Horn Amplitude Clip"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.index);
        EXPECT_STREQ(param::name(row.index), row.name);
    }
}

TEST(ParameterTable, ExactlyTheListedIndicesHaveNoName)
{
    // Holds the reserved slots 31 to 34 plus the internal indices that have no name.
    const std::set<int> nameless = {31, 32, 33, 34, 36, 57, 59, 64, 65,
                                    66, 67, 71, 79, 81, 82, 83, 84, 108};
    // Starting at -3 and ending three past kNumIndices shows that out-of-range indices get an
    // empty string rather than a null pointer.
    for (int i = -3; i < param::kNumIndices + 3; ++i)
    {
        SCOPED_TRACE(i);
        const char* text = param::name(i);
        ASSERT_NE(text, nullptr);
        const bool inRange = i >= 0 && i < param::kNumIndices;
        // The name is empty exactly when the index is out of range or listed. For example, 31 and
        // -1 are empty while 30 is not.
        EXPECT_EQ(text[0] == '\0', !inRange || nameless.count(i) == 1);
        EXPECT_LE(std::strlen(text), static_cast<size_t>(param::kMaxNameLength));
    }
}

TEST(ParameterTable, StoredIndicesExcludeTheInertOnes)
{
    // This differs from the nameless set. The reserved 31 to 34 and 79 have no name yet are
    // stored, while 73 has a name but is not stored.
    const std::set<int> inert = {36, 57, 59, 64, 65, 66, 67, 71, 73, 81, 82, 83, 84, 108};
    for (int i = -2; i < param::kNumIndices + 2; ++i)
    {
        SCOPED_TRACE(i);
        const bool inRange = i >= 0 && i < param::kNumIndices;
        EXPECT_EQ(param::isStored(i), inRange && inert.count(i) == 0);
    }
    // Checked through the named constants, so these two settings must stay stored wherever their
    // indices sit.
    EXPECT_TRUE(param::isStored(param::kUnusedNetworkValue));
    EXPECT_TRUE(param::isStored(param::kSlowSpeedButton));
}

TEST(ParameterTable, GlobalAndReservedSets)
{
    // Holds the first five host parameters and 35, the MIDI channel slot.
    const std::set<int> global = {0, 1, 2, 3, 4, 35};
    // Runs from -1 to kNumIndices inclusive, so both sets are also checked one step outside the
    // range.
    for (int i = -1; i <= param::kNumIndices; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(param::isGlobal(i), global.count(i) == 1);
        EXPECT_EQ(param::isReserved(i), i >= 31 && i <= 34);
    }
}

TEST(ParameterTable, DefaultsAreThoseOfTheDefaultPreset)
{
    const struct
    {
        int index;
        float value;
    } rows[] = {
        {param::kBypass, 0.0f},        {param::kMech, 0.5f},         {param::kPresence, 0.501063f},
        {param::kSetup, 0.25f},        {param::kInput, 0.500008f},   {param::kType, 0.5f},
        {param::kSize, 0.0f},          {param::kColor, 0.508422f},   {param::kHSlowSpd, 0.0673f},
        {param::kHFastSpd, 0.677088f}, {param::kHAccel, 0.395142f},  {param::kHDecel, 0.447158f},
        {param::kDSlowSpd, 0.0931f},   {param::kDFastSpd, 0.65282f}, {param::kDAccel, 0.759256f},
        {param::kDDecel, 0.831378f},   {param::kDDistance, 0.0f},    {param::kDLPF, 1.0f},
        {param::kReserved33, 0.5f},    {param::kMIDIchl, 1.0f},      {-1, 0.0f},
        {param::kNumHostParams, 0.0f},
    };
    // Rows for -1 and kNumHostParams show that any index outside the host range has a default of
    // 0.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.index);
        // EXPECT_EQ on floats needs bit-exact equality, so each literal must round to the same
        // float the table stores.
        EXPECT_EQ(param::hostDefault(row.index), row.value);
    }
    // kReservedInitial counts from slot 31, so element 2 is index 33. Its 1.0 differs from the 0.5
    // that hostDefault reports for that index.
    EXPECT_EQ(param::kReservedInitial[2], 1.0f); // 33 before slot 0 replaces it
}

TEST(ParameterTable, FixedValuesAreTheNearestFloats)
{
    const struct
    {
        int index;
        float value;
    } rows[] = {
        {param::kHornMic2Distance, 0.2575f},
        {param::kEarlyReflRoomSize, 0.193426f},
        {param::kHornAmplitudeClip, 0.795879f},
        {param::kHornMic2Panorama, 1.0f},
        {param::kDrumSplitterFrequency, 0.30103f},
        {param::kDrumOpenBackMode, 0.0f},
        {param::kReserved31, 0.0f}, // host parameters have defaults, not fixed values
        {57, 0.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.index);
        // Internal indices give their fixed value, while host indices and the nameless 57 give 0.
        EXPECT_EQ(param::fixedValue(row.index), row.value);
    }
}

TEST(ParameterTable, SteppedHostParametersHaveTheirPositionCounts)
{
    const struct
    {
        int index;
        int positions;
    } rows[] = {
        {param::kBypass, 2},   {param::kCPUmode, 2}, {param::kLever, 0},    {param::kSpeed, 2},
        {param::kStop, 2},     {param::kSetup, 6},   {param::kType, 3},     {param::kSize, 5},
        {param::kMIDIchl, 18}, {param::kDrive, 0},   {param::kHornFlip, 0}, {-1, 0},
    };
    // A count of 0 appears for the continuous Lever and Drive, for the internal HornFlip and for
    // -1. Among the listed rows, only stepped host parameters report a count.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(param::positions(row.index), row.positions);
    }
}

TEST(ParameterTable, InternalDefaultsCoverEverySettingOnceEndingWithMidiChannelAndBypass)
{
    const auto sequence = param::internalDefaults();
    ASSERT_GE(sequence.size(), 2u);
    // Only the order of the ends is pinned: CPUmode comes first, then MIDIchl at 1 next to last,
    // then Bypass at 0 last.
    EXPECT_EQ(sequence.front().index, param::kCPUmode);
    EXPECT_EQ(sequence[sequence.size() - 2].index, param::kMIDIchl);
    EXPECT_EQ(sequence[sequence.size() - 2].value, 1.0f);
    EXPECT_EQ(sequence.back().index, param::kBypass);
    EXPECT_EQ(sequence.back().value, 0.0f);

    std::set<int> seen;
    for (const auto& a : sequence)
    {
        SCOPED_TRACE(a.index);
        // set::insert returns false in .second when the index is already present, which flags a
        // duplicate assignment.
        EXPECT_TRUE(seen.insert(a.index).second) << "assigned twice";
        EXPECT_FALSE(param::isReserved(a.index)); // the constructor gives them 0.5, 0.5, 1, 0.5
        // The expected value depends on which side of the host boundary the index falls.
        const float expected = a.index < param::kNumHostParams ? param::hostDefault(a.index)
                                                               : param::fixedValue(a.index);
        EXPECT_EQ(a.value, expected);
    }
    for (int i = 0; i < param::kNumIndices; ++i)
    {
        SCOPED_TRACE(i);
        const bool expected = param::isStored(i) && !param::isReserved(i);
        // Coverage is exact: each stored, non-reserved index appears. kDrumOpenBackMode is also
        // accepted whatever isStored says of it, and no other index may appear.
        EXPECT_EQ(seen.count(i) == 1, expected || i == param::kDrumOpenBackMode);
    }
}

} // namespace
