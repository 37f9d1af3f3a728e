/*
 * Checks, through the host's dispatcher, how the effect describes its audio pins and which speaker
 * arrangements it accepts. The pin test runs a table of input and output indices, some valid and
 * some out of range, and checks both the return value and the bytes of the pin record. The
 * arrangement tests go through the host's helper, then through raw dispatch with one side left
 * null.
 */
#include "LoadedPlugin.h"

#include <cstring>
#include <string>

namespace
{

using ChannelLayout = LoadedPlugin;

TEST_F(ChannelLayout, PinsAreNumberedFromOneAndActiveStereo)
{
    // One case: which side, the pin index passed as the dispatch index, whether the effect should
    // answer nonzero, and the label it should then have written.
    struct Row
    {
        bool output;
        VstInt32 pin;
        bool filled;
        const char* label;
    };
    const Row rows[] = {
        {false, 0, true, "Zyl Torvel 1 In"},
        {false, 1, true, "Zyl Torvel 2 In"},
        {true, 0, true, "Zyl Torvel 1 Out"},
        {true, 1, true, "Zyl Torvel 2 Out"},
        {false, 2, false, ""},
        {true, 2, false, ""},
        {false, -1, false, ""},
        {true, 1000, false, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.output ? "output " : "input ") + std::to_string(row.pin));
        // Fields the effect does not fill keep what the host put there.
        VstPinProperties pin;
        // With every byte marked 0xAB, a byte still 0xAB afterwards shows the effect left it
        // alone; for pins 2, 1000 or -1 even the label's first byte must stay unwritten.
        std::memset(&pin, 0xAB, sizeof pin);
        const VstIntPtr answer = host_.dispatch(
            row.output ? effGetOutputProperties : effGetInputProperties, row.pin, 0, &pin);
        EXPECT_EQ(answer != 0, row.filled);
        if (row.filled)
        {
            EXPECT_STREQ(pin.label, row.label);
            EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
        }
        else
            EXPECT_EQ(static_cast<unsigned char>(pin.label[0]), 0xAB);
        // These two checks run for filled pins too: the effect writes the label and flags but
        // never the arrangement type or short label.
        EXPECT_EQ(static_cast<std::uint32_t>(pin.arrangementType), 0xABABABABu);
        EXPECT_EQ(static_cast<unsigned char>(pin.shortLabel[0]), 0xAB);
    }
    // A null record must be refused with 0 on either side.
    EXPECT_EQ(host_.dispatch(effGetInputProperties, 0, 0, nullptr), 0);
    EXPECT_EQ(host_.dispatch(effGetOutputProperties, 0, 0, nullptr), 0);
}

TEST_F(ChannelLayout, SpeakerArrangementAcceptsOneOrTwoChannelsEachSide)
{
    struct Row
    {
        VstInt32 inputs;
        VstInt32 outputs;
        bool accepted;
    };
    const Row rows[] = {
        {1, 1, true},  {1, 2, true},  {2, 1, true},  {2, 2, true},   {2, 6, false},
        {6, 2, false}, {0, 2, false}, {2, 0, false}, {-1, 1, false}, {8, 8, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(host_.setSpeakerArrangement(row.inputs, row.outputs), row.accepted)
            << row.inputs << " in, " << row.outputs << " out";
}

TEST_F(ChannelLayout, SpeakerArrangementWithAMissingSideIsRefused)
{
    VstSpeakerArrangement stereo{};
    stereo.type = kSpeakerArrStereo;
    stereo.numChannels = 2;
    const VstSpeakerArrangement untouched = stereo;
    // Here the input side is missing (value 0); the next call leaves out the output side (ptr
    // null). Both must return 0, and the memcmp shows the given arrangement was not written.
    EXPECT_EQ(host_.dispatch(effSetSpeakerArrangement, 0, 0, &stereo), 0);
    EXPECT_EQ(
        host_.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&stereo), nullptr),
        0);
    EXPECT_EQ(std::memcmp(&stereo, &untouched, sizeof stereo), 0);
}

} // namespace
