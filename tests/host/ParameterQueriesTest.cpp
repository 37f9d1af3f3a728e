/*
 * Checks the per-index parameter queries a host sends (names, automation, properties, start-up
 * values and set/get) against the plug-in's own ParameterTable and FactoryPresets, so the
 * dispatcher must agree with the tables the engine uses. Indices below param::kNumHostParams are
 * the host's parameters. Indices from there up to param::kNumIndices - 1 are internal settings
 * that still answer names and properties but cannot be automated. Indices outside that range
 * answer empty or zero.
 */
#include "LoadedPlugin.h"

#include "parameters/FactoryPresets.h"
#include "parameters/ParameterTable.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{

using ParameterQueries = LoadedPlugin;

TEST_F(ParameterQueries, EveryIndexReportsItsNameThroughTheDispatcher)
{
    // The host sees 36 parameters, but the names of the internal settings
    // (36..119) answer through the same index.
    for (VstInt32 i = 0; i < param::kNumIndices; ++i)
        EXPECT_EQ(host_.parameterName(i), param::name(i)) << "index " << i;
    EXPECT_EQ(host_.parameterName(0), "Bypass");
    EXPECT_EQ(host_.parameterName(35), "MIDIchl");
    // Index 31 is a host index whose name is empty, so an empty answer alone does not mean out of
    // range.
    EXPECT_EQ(host_.parameterName(31), "");
    EXPECT_EQ(host_.parameterName(36), "");
    EXPECT_EQ(host_.parameterName(73), "Drum Open Back Mode");
    EXPECT_EQ(host_.parameterName(120), "");
    EXPECT_EQ(host_.parameterName(-1), "");
}

TEST_F(ParameterQueries, OnlyHostParametersCanBeAutomated)
{
    // The rows bracket the boundary between 35 and 36, the last internal index 119, and
    // out-of-range values on both sides.
    const std::pair<VstInt32, bool> rows[] = {{0, true},    {35, true},  {36, false},
                                              {119, false}, {-1, false}, {1000, false}};
    for (const auto& [index, automatable] : rows)
        EXPECT_EQ(host_.canBeAutomated(index), automatable) << "index " << index;
}

TEST_F(ParameterQueries, PropertiesGiveStepsByIndex)
{
    constexpr VstInt32 kStepped = kVstParameterUsesFloatStep;
    constexpr VstInt32 kSwitch = kVstParameterIsSwitch | kVstParameterUsesFloatStep;
    // Continuous parameters step by 1/35 (about 0.0286), with a small step of half that.
    const float fine = 1.0f / 35.0f;
    const float finer = 1.0f / 70.0f;
    struct Row
    {
        VstInt32 index;
        VstInt32 flags;
        float step, smallStep, largeStep;
    };
    // Switches step by 1.0. Index 10 steps by 0.2, giving six positions from 0 to 1; index 12 by
    // 0.5 gives three, and index 14 by 0.25 gives five. Internal indices share the continuous
    // steps.
    const Row rows[] = {
        {0, kSwitch, 1.0f, 1.0f, 1.0f},      {1, kSwitch, 1.0f, 1.0f, 1.0f},
        {2, kStepped, fine, finer, fine},    {3, kSwitch, 1.0f, 1.0f, 1.0f},
        {4, kSwitch, 1.0f, 1.0f, 1.0f},      {5, kStepped, fine, finer, fine},
        {10, kStepped, 0.2f, 0.2f, 0.2f},    {12, kStepped, 0.5f, 0.5f, 0.5f},
        {14, kStepped, 0.25f, 0.25f, 0.25f}, {35, kStepped, fine, finer, fine},
        {36, kStepped, fine, finer, fine},   {119, kStepped, fine, finer, fine},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE("index " + std::to_string(row.index));
        VstParameterProperties properties;
        ASSERT_TRUE(host_.parameterProperties(row.index, properties));
        EXPECT_EQ(properties.flags, row.flags);
        EXPECT_EQ(properties.stepFloat, row.step);
        EXPECT_EQ(properties.smallStepFloat, row.smallStep);
        EXPECT_EQ(properties.largeStepFloat, row.largeStep);
    }
}

TEST_F(ParameterQueries, PropertiesLabelEveryIndexWithItsName)
{
    // The loop includes -1 and kNumIndices, so both out-of-range neighbours must still return 1
    // and be labelled with whatever param::name gives them.
    for (VstInt32 i = -1; i <= param::kNumIndices; ++i)
    {
        SCOPED_TRACE("index " + std::to_string(i));
        VstParameterProperties properties;
        // The 0xAB fill exposes every field the plug-in leaves unwritten.
        std::memset(&properties, 0xAB, sizeof properties);
        ASSERT_EQ(host_.dispatch(effGetParameterProperties, i, 0, &properties), 1);
        const std::string name = param::name(i);
        EXPECT_EQ(std::string(properties.label), name);
        // The short label is the first seven characters of the name.
        EXPECT_EQ(std::string(properties.shortLabel), name.substr(0, 7));
        // Integer ranges, display index and category stay as the host left them.
        EXPECT_EQ(static_cast<std::uint32_t>(properties.minInteger), 0xABABABABu);
        EXPECT_EQ(static_cast<std::uint32_t>(properties.largeStepInteger), 0xABABABABu);
        EXPECT_EQ(static_cast<std::uint16_t>(properties.displayIndex), 0xABABu);
        EXPECT_EQ(static_cast<std::uint16_t>(properties.category), 0xABABu);
        EXPECT_EQ(static_cast<unsigned char>(properties.categoryLabel[0]), 0xAB);
    }
    // A null properties pointer makes the call return 0.
    EXPECT_EQ(host_.dispatch(effGetParameterProperties, 0, 0, nullptr), 0);
}

TEST_F(ParameterQueries, NamesAreCutOnlyInTheShortLabel)
{
    VstParameterProperties properties;
    // An 18-character name stays whole in the label and is cut to seven characters only in the
    // short label.
    ASSERT_TRUE(host_.parameterProperties(param::kHornMic2Distance, properties));
    EXPECT_STREQ(properties.label, "Horn Mic2 Distance");
    EXPECT_STREQ(properties.shortLabel, "Horn Mi");
}

TEST_F(ParameterQueries, ConstructionEndsWithPresetZeroSelected)
{
    const param::FactoryPreset preset = param::factoryPreset(0);
    // Values must equal preset 0 exactly, for host indices only.
    for (VstInt32 i = 0; i < param::kNumHostParams; ++i)
        EXPECT_EQ(host_.getParameter(i), preset.values[i]) << "index " << i;
}

TEST_F(ParameterQueries, ValuesStayNormalisedAndForeignIndicesAreIgnored)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        VstInt32 index;
        float value;
        float readBack;
    };
    // 1.5 reads back as 1.0 and -0.5 as 0.0. NaN leaves index 21 at the 0.7 set by the row before
    // it. Index 119 stores its value even though the host cannot automate it, while 120, -1 and 1
    // << 30 are ignored and read 0.
    const Row rows[] = {
        {5, 0.3f, 0.3f},   {5, 1.5f, 1.0f},  {5, -0.5f, 0.0f},
        {21, 0.7f, 0.7f},  {21, nan, 0.7f},  {119, 0.9f, 0.9f},
        {120, 0.4f, 0.0f}, {-1, 0.4f, 0.0f}, {1 << 30, 0.4f, 0.0f},
    };
    for (const Row& row : rows)
    {
        // The rows run in order on one instance, so the NaN row depends on the row before it.
        host_.setParameter(row.index, row.value);
        EXPECT_EQ(host_.getParameter(row.index), row.readBack)
            << "index " << row.index << " value " << row.value;
    }
}

} // namespace
