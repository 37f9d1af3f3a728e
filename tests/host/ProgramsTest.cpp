/*
 * Checks the program interface: the host sees a single program named after the current preset,
 * while the indexed name query lists every factory preset slot.
 */
#include "LoadedPlugin.h"

#include "parameters/FactoryPresets.h"

#include <string>

namespace
{

using Programs = LoadedPlugin;

TEST_F(Programs, IndexedNamesCoverTheThirtyTwoPresets)
{
    for (VstInt32 slot = 0; slot < param::kNumPresetSlots; ++slot)
    {
        std::string name;
        ASSERT_TRUE(host_.programNameIndexed(slot, name)) << "slot " << slot;
        EXPECT_EQ(name, param::factoryPreset(slot).name) << "slot " << slot;
    }
    std::string name = "untouched";
    // Slot 32 is one past the last preset, and both 32 and -1 are refused.
    EXPECT_FALSE(host_.programNameIndexed(32, name));
    EXPECT_FALSE(host_.programNameIndexed(-1, name));
    // A null name buffer answers 0.
    EXPECT_EQ(host_.dispatch(effGetProgramNameIndexed, 0, -1, nullptr), 0);
}

TEST_F(Programs, HostSeesOneProgramNamedLikeTheCurrentPreset)
{
    EXPECT_EQ(host_.effect()->numPrograms, 1);
    EXPECT_EQ(host_.dispatch(effGetProgram), 0);
    EXPECT_EQ(host_.programName(), param::factoryPreset(0).name);
    host_.dispatch(effSetProgram, 0, 5); // only program 0 exists
    // The request for program 5 leaves the current program at 0.
    EXPECT_EQ(host_.dispatch(effGetProgram), 0);
}

} // namespace
