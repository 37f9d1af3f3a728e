/*
 * Tests how the per-user settings store shapes instance start-up and the memory slots. Defaults
 * stored from one instance seed every later one, and memo A and B carry a preset between
 * instances. File locations persist past an instance's end, and damaged or byte-swapped stored
 * values either load faithfully or are refused without effect. Each test runs in a fresh
 * configuration home, where storePath names the stored files. startInstance builds instances as
 * the plug-in does, which is when stored defaults are read.
 */
#include "StoredDataSupport.h"

#include "presets/PresetStore.h"

#include <gtest/gtest.h>

using namespace storetest;

namespace
{

class SettingsStoreTest : public IsolatedTest
{
  protected:
    // Writes raw bytes straight into the store, bypassing the effect, so tests can plant swapped
    // or damaged data; the folder is created first because a fresh home has none.
    void storeValue(const std::string& name, const Bytes& value)
    {
        std::filesystem::create_directories(storePath(""));
        testfs::writeBytes(storePath(name), value);
    }
};

TEST_F(SettingsStoreTest, WithoutStoredStateAnInstanceStartsOnFactoryPresetZero)
{
    auto effect = startInstance();
    EXPECT_TRUE(sameBank(effect->bank(), factoryBank()));
    EXPECT_EQ(effect->getCurrentPreset(), 0);
    const FileLocations& where = effect->editorObject->presetFiles().locations();
    EXPECT_STREQ(where.currentDir, "");
    EXPECT_STREQ(where.currentPresetFile, "");
    EXPECT_STREQ(where.currentBankFile, "");
}

TEST_F(SettingsStoreTest, StoredDefaultsStartEveryNewInstanceUntilCleared)
{
    auto first = startInstance();
    first->fill(makeBank("Stored"), 6);
    ASSERT_TRUE(first->editorObject->storeDefaultBank());
    // The stored default bank is byte for byte what writeBank makes with slot 6 current, yet a new
    // instance still starts on slot 0.
    EXPECT_EQ(testfs::readBytes(storePath("DefaultBank")), writeBank(makeBank("Stored"), 6));

    auto second = startInstance();
    EXPECT_TRUE(sameBank(second->bank(), makeBank("Stored")));
    EXPECT_EQ(second->getCurrentPreset(), 0);

    // Both stored defaults apply together: the default bank is loaded, then slot 0 is replaced by
    // the preset stored from slot 11.
    first->selectPreset(11);
    ASSERT_TRUE(first->editorObject->storeDefaultPreset());
    auto third = startInstance();
    PresetBank expected = makeBank("Stored");
    expected[0] = makeSlot(11, "Stored"); // the default preset goes into slot 0
    EXPECT_TRUE(sameBank(third->bank(), expected));
    EXPECT_EQ(third->getCurrentPreset(), 0);

    EXPECT_TRUE(first->editorObject->clearDefaultBank());
    EXPECT_TRUE(first->editorObject->clearDefaultPreset());
    auto fourth = startInstance();
    EXPECT_TRUE(sameBank(fourth->bank(), factoryBank()));
}

TEST_F(SettingsStoreTest, MemoryRecallsIntoTheCurrentSlotOfAnotherInstance)
{
    auto first = startInstance();
    first->fill(makeBank("First"), 3);
    // Memo A holds the first instance's slot 3 and memo B its slot 4. A recall replaces only the
    // recalling instance's current slot (7, then 8) and keeps the selection.
    ASSERT_TRUE(first->editorObject->storeMemoA());
    first->selectPreset(4);
    ASSERT_TRUE(first->editorObject->storeMemoB());

    auto second = startInstance();
    second->fill(makeBank("Second"), 7);
    ASSERT_TRUE(second->editorObject->recallMemoA());
    PresetBank expected = makeBank("Second");
    expected[7] = makeSlot(3, "First");
    EXPECT_TRUE(sameBank(second->bank(), expected));
    EXPECT_EQ(second->getCurrentPreset(), 7);
    EXPECT_EQ(second->editorObject->shownNames.back(), "First 3");

    second->selectPreset(8);
    ASSERT_TRUE(second->editorObject->recallMemoB());
    expected[8] = makeSlot(4, "First");
    EXPECT_TRUE(sameBank(second->bank(), expected));
}

TEST_F(SettingsStoreTest, NeverStoredMemoryRecallsNothing)
{
    auto effect = startInstance();
    effect->fill(makeBank("Mine"), 2);
    EXPECT_FALSE(effect->editorObject->recallMemoA());
    EXPECT_FALSE(effect->editorObject->recallMemoB());
    expectUnchanged(*effect, makeBank("Mine"), 2);
}

TEST_F(SettingsStoreTest, BigEndianStoredPresetLoadsLikeANativeOne)
{
    // swapBlock reverses every 32-bit field as a machine of the other byte order would, so the
    // loader must detect and undo the order to match the native result.
    Bytes swapped = swapBlock(writePreset(makeSlot(9, "Big")));
    storeValue("DefaultPreset", swapped);
    auto effect = startInstance();
    PresetBank expected = factoryBank();
    expected[0] = makeSlot(9, "Big");
    EXPECT_TRUE(sameBank(effect->bank(), expected));
}

TEST_F(SettingsStoreTest, DamagedStoredPresetsChangeNothing)
{
    for (const Damaged& d : damagedPresets())
    {
        SCOPED_TRACE(d.what);
        // Each damaged variant is planted before a fresh instance starts. The recall must return
        // false, and expectUnchanged also requires no host, parameter or editor notification.
        storeValue("MemoB", d.data);
        auto effect = startInstance();
        effect->fill(makeBank("Mine"), 5);
        EXPECT_FALSE(effect->editorObject->recallMemoB());
        expectUnchanged(*effect, makeBank("Mine"), 5);
    }
}

TEST_F(SettingsStoreTest, DamagedStoredDefaultsLeaveTheFactoryStart)
{
    for (const Damaged& d : damagedBanks())
    {
        SCOPED_TRACE("bank: " + d.what);
        storeValue("DefaultBank", d.data);
        auto effect = startInstance();
        EXPECT_TRUE(sameBank(effect->bank(), factoryBank()));
        EXPECT_EQ(effect->getCurrentPreset(), 0);
    }
    // Removes the last damaged bank so each preset case below is judged against the factory start
    // alone.
    std::filesystem::remove(storePath("DefaultBank"));
    for (const Damaged& d : damagedPresets())
    {
        SCOPED_TRACE("preset: " + d.what);
        storeValue("DefaultPreset", d.data);
        auto effect = startInstance();
        EXPECT_TRUE(sameBank(effect->bank(), factoryBank()));
    }
}

TEST_F(SettingsStoreTest, FileLocationsOutliveTheInstance)
{
    {
        auto idle = startInstance();
        auto effect = startInstance();
        effect->editorObject->loadPresetFileFrom((dir_ / "Presets/Bright.zyl").c_str(), false);
        effect->editorObject->loadBankFileFrom((dir_ / "Banks/Live.zyw").c_str(), false);
        effect.reset(); // saved when the instance goes ...
    }                   // ... and not overwritten by one that never chose a file
    EXPECT_EQ(testfs::readBytes(storePath("CurrBank")),
              (Bytes{'L', 'i', 'v', 'e', '.', 'z', 'y', 'w'}));

    auto next = startInstance();
    const FileLocations& where = next->editorObject->presetFiles().locations();
    // The directory remembered is that of the last file loaded, the bank folder, while only bare
    // file names are stored for each kind.
    EXPECT_EQ(std::string(where.currentDir), dir_ / "Banks/");
    EXPECT_STREQ(where.currentPresetFile, "Bright.zyl");
    EXPECT_STREQ(where.currentBankFile, "Live.zyw");

    // A stored text that does not fit, or is no text, reads as empty and
    // replaces what the instance held.
    storeValue("CurrDir", Bytes(257, 'd'));
    storeValue("CurrPreset", Bytes{'a', 0, 'b'});
    next->editorObject->loadFileLocations();
    EXPECT_STREQ(where.currentDir, "");
    EXPECT_STREQ(where.currentPresetFile, "");
    // The untouched bank entry keeps its value, showing each location is read and replaced
    // independently.
    EXPECT_STREQ(where.currentBankFile, "Live.zyw");
}

} // namespace
