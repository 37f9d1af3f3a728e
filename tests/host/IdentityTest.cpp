/*
 * Checks what the loaded effect reports about itself: the fields of its AEffect record, its
 * answers to the identity queries, the harmless handling of the editor calls, and which canDo
 * strings it accepts. Each TEST_F gets a new fixture whose SetUp loads the plug-in, so no test
 * sees another's state.
 */
#include "LoadedPlugin.h"

namespace
{

using Identity = LoadedPlugin;

TEST_F(Identity, RecordDescribesTheEffect)
{
    const AEffect& record = *host_.effect();
    EXPECT_EQ(record.magic, fourCharCode('V', 's', 't', 'P'));
    EXPECT_EQ(record.uniqueID, 0x5A74376B); // 'Zt7k'
    EXPECT_EQ(record.version, 1);
    EXPECT_EQ(record.numPrograms, 1);
    EXPECT_EQ(record.numParams, 36);
    EXPECT_EQ(record.numInputs, 2);
    EXPECT_EQ(record.numOutputs, 2);
    EXPECT_EQ(record.initialDelay, 0);
    // EXPECT_EQ on the whole mask means any extra flag fails the test, not only a missing one.
    EXPECT_EQ(record.flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks |
                                effFlagsCanDoubleReplacing);
    EXPECT_NE(record.processReplacing, nullptr);
    EXPECT_NE(record.processDoubleReplacing, nullptr);
}

TEST_F(Identity, QueriesAnswerTheEffectsIdentity)
{
    EXPECT_EQ(host_.effectName(), "Zyl Torvel");
    EXPECT_EQ(host_.productString(), "Zyl Torvel - rotary speaker emulator");
    EXPECT_EQ(host_.vendorString(), "Zyl-sonics");
    EXPECT_EQ(host_.vendorVersion(), 1030);
    EXPECT_EQ(host_.plugCategory(), kPlugCategEffect);
    EXPECT_EQ(host_.vstVersion(), 2400);
    EXPECT_EQ(host_.dispatch(effGetNumMidiInputChannels), 1);
    EXPECT_EQ(host_.dispatch(effGetNumMidiOutputChannels), 0);
    // With one program, the current program index can only be 0.
    EXPECT_EQ(host_.dispatch(effGetProgram), 0);
    EXPECT_EQ(host_.dispatch(effGetTailSize), 0);
}

TEST_F(Identity, EditorOpensNothingYetAndSurvivesTheHostsCalls)
{
    ERect* rect = nullptr;
    // The rectangle is not checked; the test only requires that the call returns.
    host_.dispatch(effEditGetRect, 0, 0, &rect);
    // A return of 0 means no editor window was opened.
    EXPECT_EQ(host_.dispatch(effEditOpen, 0, 0, nullptr), 0);
    host_.dispatch(effEditIdle);
    host_.dispatch(effEditClose);
}

TEST_F(Identity, CanDoAnswersOnlyTheListedCapabilities)
{
    struct Row
    {
        const char* text;
        VstIntPtr answer;
    };
    const Row rows[] = {
        {"offline", 1},
        {"plugAsChannelInsert", 1},
        {"1in1out", 1},
        {"1in2out", 1},
        {"2in2out", 1},
        {"receiveVstMidiEvent", 1},
        {"2in1out", 0}, // accepted as a layout, yet not announced
        {"receiveVstEvents", 0},
        {"sendVstMidiEvent", 0},
        {"bypass", 0},
        {"Offline", 0}, // case-sensitive
        {"offline ", 0},
        {"1in1", 0}, // whole-string comparison
        {"", 0},
    };
    // The text is quoted in the failure message so that a trailing space or the empty string stays
    // visible.
    for (const Row& row : rows)
        EXPECT_EQ(host_.canDo(row.text), row.answer) << '"' << row.text << '"';
    // A null capability string must answer 0 rather than be read.
    EXPECT_EQ(host_.dispatch(effCanDo, 0, 0, nullptr), 0);
}

} // namespace
