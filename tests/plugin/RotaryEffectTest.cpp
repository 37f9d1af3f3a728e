// State of the effect object that the host cannot see directly.
#include "plugin/RotaryEffect.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

// A new effect has the suspend, reset, all-geometry and network bits pending together, stereo
// input and output, 44100 Hz and 1024-sample blocks.
TEST(RotaryEffect, ConstructionLeavesAFullUpdateCyclePending)
{
    RotaryEffect effect(nullptr);
    const RotaryEngine& engine = effect.rotaryEngine();
    const std::uint32_t cycle = kSuspendPending | kResetPending | kAllGeometry | kNetworkPending;
    EXPECT_EQ(engine.pendingUpdates() & cycle, cycle);
    EXPECT_TRUE(effect.isInputStereo());
    EXPECT_TRUE(effect.isOutputStereo());
    EXPECT_EQ(effect.getSampleRate(), 44100.0f);
    EXPECT_EQ(effect.getBlockSize(), 1024);

    // The first block, even an empty one, starts the fade to the dry signal.
    float* none[2] = {nullptr, nullptr};
    // With zero samples the null channel pointers are accepted; the call alone moves the engine to
    // FadingOut with target 1.0.
    effect.processReplacing(none, none, 0);
    EXPECT_EQ(engine.fadeState(), FadeState::FadingOut);
    EXPECT_EQ(engine.fadeTarget(), 1.0);
}

// Accepted arrangements are 1 or 2 inputs with 1 or 2 outputs, each flag true only for 2 channels.
// Any other count is refused and both flags return to stereo.
TEST(RotaryEffect, SpeakerArrangementSetsTheStereoFlags)
{
    struct Row
    {
        VstInt32 inputs, outputs;
        bool accepted, inputStereo, outputStereo;
    };
    const Row rows[] = {
        {1, 1, true, false, false}, {1, 2, true, false, true},  {2, 1, true, true, false},
        {2, 2, true, true, true},   {2, 6, false, true, true},  {1, 0, false, true, true},
        {3, 1, false, true, true},  {-2, 2, false, true, true},
    };
    // One effect serves every row, which is why each row first forces mono.
    RotaryEffect effect(nullptr);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.inputs) + " in, " + std::to_string(row.outputs) + " out");
        // Start each row from mono/mono so that a refusal visibly resets to stereo.
        VstSpeakerArrangement mono{};
        mono.numChannels = 1;
        ASSERT_TRUE(effect.setSpeakerArrangement(&mono, &mono));
        VstSpeakerArrangement in{};
        VstSpeakerArrangement out{};
        in.numChannels = row.inputs;
        out.numChannels = row.outputs;
        EXPECT_EQ(effect.setSpeakerArrangement(&in, &out), row.accepted);
        EXPECT_EQ(effect.isInputStereo(), row.inputStereo);
        EXPECT_EQ(effect.isOutputStereo(), row.outputStereo);
    }
}

// A null arrangement on either side is refused without the stereo reset that a bad channel count
// causes, so the mono flags remain.
TEST(RotaryEffect, MissingArrangementChangesNothing)
{
    RotaryEffect effect(nullptr);
    VstSpeakerArrangement mono{};
    mono.numChannels = 1;
    ASSERT_TRUE(effect.setSpeakerArrangement(&mono, &mono));
    EXPECT_FALSE(effect.setSpeakerArrangement(nullptr, &mono));
    EXPECT_FALSE(effect.setSpeakerArrangement(&mono, nullptr));
    EXPECT_FALSE(effect.isInputStereo());
    EXPECT_FALSE(effect.isOutputStereo());
}

// Indices 0 to 35 are host parameters kept in presets; -1 and 36 or above are excluded from both
// save and load.
TEST(RotaryEffect, PresetsKeepOnlyHostParameters)
{
    RotaryEffect effect(nullptr);
    const std::pair<VstInt32, bool> rows[] = {
        {-1, true}, {0, false}, {35, false}, {36, true}, {119, true}};
    for (const auto& [index, excluded] : rows)
    {
        EXPECT_EQ(effect.isExcludedFromSave(index), excluded) << index;
        EXPECT_EQ(effect.isExcludedFromLoad(index), excluded) << index;
    }
}

} // namespace
