/*
 * Checks the factory bank three ways. loadFactoryPresets must write all preset slots in ascending
 * order with the listed names and values. Slot 0 must equal the host parameter defaults. Loading
 * each factory preset into a ParameterMapping must decode to the stepped positions and engine
 * settings its values imply. RecordingMemory captures every writeSlot call, and expectedValue
 * combines the kBank table with the common values to give the value any slot must hold for any
 * host index; both the bank check and the decode check read it.
 */
#include "parameters/FactoryPresets.h"

#include "RecordingHost.h"
#include "parameters/ParameterText.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace param;

namespace
{

// The factory bank by parameter, one row per index and one column per slot
// 0..16, laid out across rather than down so that it checks the table in
// the source rather than repeating it.
struct IndexRow
{
    // Parameter index this row covers. expectedValue finds rows by linear search and returns the
    // first match, so each index should appear at most once.
    int index;
    // Values for factory slots 0..kNumFactoryPresets-1 in slot order. Slots past that range are
    // checked against column 0.
    std::array<float, kNumFactoryPresets> bySlot;
};

// Any index missing from this table falls through to the common values in expectedValue, so a
// parameter that differs between presets needs a row here.
const IndexRow kBank[] = {
    {kMech,
     {0.5f, 0.5f, 0.5f, 0.52f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
      0.5f, 0.5f}},
    {kBottom,
     {0.5f, 0.5f, 0.4f, 0.5f, 0.2f, 0.4f, 0.5f, 0.4f, 0.4f, 0.5f, 0.353022f, 0.5f, 0.5f, 0.5f, 0.5f,
      0.0f, 0.5f}},
    {kLoMid,
     {0.5f, 0.5f, 0.3f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.54f, 0.415703f, 0.5f, 0.5f, 0.5f,
      0.5f, 0.4f, 0.624f}},
    {kPresence,
     {0.501063f, 0.501063f, 0.5f, 0.537063f, 0.5f, 0.3f, 0.6f, 0.5f, 0.5f, 0.560891f, 0.624501f,
      0.537063f, 0.501063f, 0.501063f, 0.501063f, 0.6f, 0.501063f}},
    {kTopShlf,
     {0.5f, 0.5f, 0.4f, 0.3f, 0.2f, 0.4f, 0.4f, 0.4f, 0.4f, 0.624f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
      0.5f, 0.5f}},
    {kSetup,
     {0.25f, 0.25f, 0.1f, 0.405556f, 0.4f, 0.4f, 0.6f, 0.6f, 0.6f, 0.627778f, 0.366667f, 0.133334f,
      0.25f, 0.25f, 0.25f, 0.366667f, 1.0f}},
    {kInput,
     {0.500008f, 0.500008f, 0.6f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.500008f,
      0.337608f, 0.337608f, 0.4f, 0.337608f}},
    {kType,
     {0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0.664f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
      0.5f, 0.5f}},
    {kDrive,
     {0.5f, 0.5f, 0.4f, 0.6f, 0.35f, 0.4f, 0.4f, 0.5f, 0.5f, 0.6f, 0.5f, 0.5f, 0.45f, 0.45f, 0.5f,
      0.57f, 0.5f}},
    {kSize,
     {0.0f, 0.0f, 0.75f, 1.0f, 1.0f, 0.7f, 0.5f, 0.7f, 0.7f, 0.392f, 0.292f, 0.5f, 0.452f, 0.464f,
      0.464f, 0.292f, 0.464f}},
    {kColor,
     {0.508422f, 0.508422f, 0.8f, 0.7f, 0.2f, 0.5f, 0.0f, 0.5f, 0.5f, 1.0f, 0.508422f, 0.508034f,
      0.508422f, 0.508422f, 0.508422f, 0.508422f, 0.508422f}},
    {kAmount,
     {0.0f, 0.0f, 0.5f, 0.7f, 0.4f, 0.3f, 0.7f, 0.3f, 0.3f, 0.5f, 0.292f, 0.38f, 0.38f, 0.38f,
      0.38f, 0.292f, 0.2152f}},
    {kHSlowSpd,
     {0.0673f, 0.0673f, 0.073f, 0.0998f, 0.11f, 0.11f, 0.11f, 0.1f, 0.08f, 0.085f, 0.0673f, 0.0305f,
      0.0f, 0.0673f, 0.0673f, 0.0673f, 0.0673f}},
    {kHFastSpd,
     {0.677088f, 0.677088f, 0.722f, 0.636088f, 0.592f, 0.59f, 0.31f, 0.6f, 0.685f, 0.67f, 0.674088f,
      0.519465f, 0.0f, 0.633588f, 0.681088f, 0.674088f, 0.654f}},
    {kHAccel,
     {0.395142f, 0.395142f, 0.48f, 0.478324f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.556971f, 0.475668f,
      0.615224f, 0.475668f, 0.475668f, 0.475668f, 0.475668f, 0.475668f}},
    {kHDecel,
     {0.447158f, 0.447158f, 0.5f, 0.520696f, 0.6f, 0.6f, 0.6f, 0.5f, 0.0f, 0.451816f, 0.475668f,
      0.615224f, 0.475668f, 0.475668f, 0.475668f, 0.475668f, 0.475668f}},
    {kHDistance,
     {0.5f, 0.5f, 0.2f, 0.504297f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.279828f, 0.5f, 0.5f, 0.5f,
      0.888f, 0.888f, 1.0f, 0.888f}},
    {kHHPF,
     {0.0f, 0.0f, 0.7f, 0.624453f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.572f, 0.5f, 0.0f, 0.0f, 0.0f,
      0.0f, 0.3f, 0.228f}},
    {kHGain,
     {0.5f, 0.5f, 0.5f, 0.46f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
      0.5f, 0.5f}},
    {kDSlowSpd,
     {0.0931f, 0.0931f, 0.067f, 0.0716f, 0.093f, 0.2f, 0.2f, 0.1f, 0.1f, 0.6391f, 0.0925f,
      0.0655316f, 0.0316f, 0.0321f, 0.0f, 0.0925f, 0.093f}},
    {kDFastSpd,
     {0.65282f, 0.65282f, 0.688f, 0.53132f, 0.573f, 0.31f, 0.592f, 0.6f, 0.6f, 0.10132f, 0.577715f,
      0.66132f, 0.661299f, 0.30782f, 0.0f, 0.578215f, 0.5785f}},
    {kDAccel,
     {0.759256f, 0.759256f, 0.75f, 0.759256f, 0.67f, 0.67f, 0.67f, 0.5f, 0.0f, 0.615224f, 0.671211f,
      0.573063f, 0.671211f, 0.671211f, 0.671211f, 0.671211f, 0.671211f}},
    {kDDecel,
     {0.831378f, 0.831378f, 0.75f, 0.731198f, 0.8f, 0.8f, 0.8f, 0.5f, 0.0f, 0.53959f, 0.671211f,
      0.671211f, 0.671211f, 0.671211f, 0.671211f, 0.671211f, 0.671211f}},
    {kDDistance,
     {0.0f, 0.0f, 0.1f, 0.564f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.092f, 0.5f, 0.232f, 0.232f, 0.5f,
      0.5f, 0.5f, 0.5f}},
    {kDLPF,
     {1.0f, 1.0f, 0.35f, 0.892f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.7368f, 0.3504f, 1.0f, 1.0f,
      0.3536f, 0.3536f, 0.3504f, 0.3496f}},
    {kDGain,
     {0.5f, 0.5f, 0.4f, 0.5f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.5f, 0.5f, 0.5f, 0.5f, 0.732223f,
      0.732223f, 0.0f, 0.0f}},
};

// Indexed by slot and compared exactly with the written names. Slots from kNumFactoryPresets on
// must instead be named Init.
const char* const kNames[kNumFactoryPresets] = {"Default",
                                                "T'122",
                                                "T'147",
                                                "Old Rotary",
                                                "Relaxed",
                                                "Wobble",
                                                "Ramble",
                                                "Synchro",
                                                "Swift",
                                                "Full Moon",
                                                "Light",
                                                "Lazy Horn",
                                                "Broken Horn Motor",
                                                "Mellow Drum",
                                                "Static Drum",
                                                "Horn Mics",
                                                "Single Mic"};

struct Slot
{
    std::string name;
    std::array<float, kNumHostParams> values;
};

// Receives the bank from loadFactoryPresets and keeps both the call order and a copy of every
// slot, so the test can inspect them after loading.
class RecordingMemory : public PresetSlotWriter
{
  public:
    void writeSlot(int slot, const char* name,
                   std::span<const float, kNumHostParams> values) override
    {
        // The slot is recorded before it is stored, so a repeated or out-of-order write still
        // shows in the order check even though a later write overwrites the stored copy.
        order.push_back(slot);
        // slot is used directly as an array index, so every write must name a slot in
        // 0..kNumPresetSlots-1.
        Slot& s = slots[static_cast<std::size_t>(slot)];
        s.name = name;
        // The span's extent is fixed at kNumHostParams, the same size as the array, so the copy
        // fills every value.
        std::copy(values.begin(), values.end(), s.values.begin());
    }

    std::array<Slot, kNumPresetSlots> slots{};
    std::vector<int> order;
};

// The value a slot must hold for index i: the bank above for 5..30, the
// common values elsewhere. Slots 17..31 ("Init") copy slot 0.
float expectedValue(int slot, int index)
{
    // Init slots read column 0; for example, slot 20 must hold exactly the values of slot 0.
    const int column = slot < kNumFactoryPresets ? slot : 0;
    for (const IndexRow& row : kBank)
        if (row.index == index) return row.bySlot[static_cast<std::size_t>(column)];
    // Reserved indices kReserved31..kReserved34 hold 0.5 in every slot.
    if (index >= kReserved31 && index <= kReserved34) return 0.5f;
    return index == kMIDIchl ? 1.0f : 0.0f; // Bypass, CPUmode, Lever, Speed, Stop: 0
}

} // namespace

TEST(FactoryPresets, BankHoldsEveryNameAndValue)
{
    RecordingMemory memory;
    // The whole bank is loaded once, then every slot is inspected from the recorded copy.
    loadFactoryPresets(memory);

    std::vector<int> inOrder(kNumPresetSlots);
    for (int i = 0; i < kNumPresetSlots; ++i)
        inOrder[static_cast<std::size_t>(i)] = i;
    // Exact vector equality requires each slot to be written once, in ascending order, with no
    // extra calls.
    EXPECT_EQ(memory.order, inOrder);

    for (int slot = 0; slot < kNumPresetSlots; ++slot)
    {
        const Slot& s = memory.slots[static_cast<std::size_t>(slot)];
        SCOPED_TRACE("slot " + std::to_string(slot) + " " + s.name);
        EXPECT_EQ(s.name, slot < kNumFactoryPresets ? kNames[slot] : "Init");
        // The name must be strictly shorter than the capacity, so a name that fills the whole
        // capacity fails.
        EXPECT_LT(s.name.size(), static_cast<std::size_t>(kFactoryNameCapacity));
        for (int index = 0; index < kNumHostParams; ++index)
            EXPECT_EQ(s.values[static_cast<std::size_t>(index)], expectedValue(slot, index))
                << name(index);
    }
}

TEST(FactoryPresets, DefaultMatchesTheHostParameterDefaults)
{
    // Slot 0 is compared exactly with hostDefault for every host index, so changing a default
    // without changing the Default preset, or the reverse, fails here.
    const FactoryPreset preset = factoryPreset(0);
    for (int index = 0; index < kNumHostParams; ++index)
        EXPECT_EQ(preset.values[index], hostDefault(index)) << name(index);
    // Out-of-range slots read as "Default" rather than outside the table.
    EXPECT_STREQ(factoryPreset(-1).name, "Default");
    // kNumPresetSlots is the first index above the last slot.
    EXPECT_STREQ(factoryPreset(kNumPresetSlots).name, "Default");
}

TEST(FactoryPresets, SelectingEachGivesTheStateItsValuesImply)
{
    const char* const kSetupNames[] = {"AmpOnly",   "FrontSide",        "FrontDiagonal",
                                       "FrontRear", "OppositeDiagonal", "Mono"};
    const char* const kTypeNames[] = {"Thru", "Tube", "Solid"};
    for (int slot = 0; slot < kNumFactoryPresets; ++slot)
    {
        SCOPED_TRACE(kNames[slot]);
        // Each preset gets a fresh mapping, so edge-triggered state from the previous preset
        // cannot carry over.
        DoorFixture f;
        const FactoryPreset preset = factoryPreset(slot);
        // Every host index is set in index order, as a host does when it selects a preset.
        for (int index = 0; index < kNumHostParams; ++index)
            f.mapping.setParameter(index, preset.values[index]);

        // Mirrors the stepped decode trunc(v*(n-1)+0.5). Setup in slot 0 is 0.25, so 0.25*5+0.5 =
        // 1.75 truncates to 1, FrontSide. Type 0.5 gives 0.5*2+0.5 = 1.5, which truncates to 1,
        // Tube.
        auto position = [&](int index, int n)
        { return static_cast<int>(expectedValue(slot, index) * static_cast<float>(n - 1) + 0.5f); };
        char text[kParameterTextBytes];
        parameterDisplay(f.mapping, kSetup, text);
        EXPECT_STREQ(text, kSetupNames[position(kSetup, 6)]);
        parameterDisplay(f.mapping, kType, text);
        EXPECT_STREQ(text, kTypeNames[position(kType, 3)]);
        // Size has five positions, stored as 1..5. Slot 0 holds 0.0, and 0*4+0.5 truncates to 0,
        // so roomSize is 1.
        EXPECT_EQ(f.mapping.settings().roomSize, position(kSize, 5) + 1);
        // Speeds are v*10 and are compared exactly; for example, slot 0's horn slow value of
        // 0.0673 gives 0.673.
        EXPECT_EQ(f.mapping.settings().hornSlowRps, expectedValue(slot, kHSlowSpd) * 10.0f);
        EXPECT_EQ(f.mapping.settings().drumFastRps, expectedValue(slot, kDFastSpd) * 10.0f);
        // Every factory preset stores MIDIchl as 1.0, and 1.0*17+0.5 truncates to 17.
        EXPECT_EQ(f.mapping.settings().midiChannel, 17);
        // The drum low-pass reads 0 Hz exactly when the stored value is 1.0, and follows its curve
        // for every other value.
        EXPECT_EQ(f.mapping.settings().drumLpfHz == 0.0, expectedValue(slot, kDLPF) == 1.0f);
    }
}
