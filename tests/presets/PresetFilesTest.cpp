/*
 * Drives the editor's file operations end to end on TestEffect instances inside a private test
 * folder. It covers saving and loading preset and bank files, the byte-order choice, legacy and
 * damaged files, the size cap and path limits, and saves that fail or are refused. A refused load
 * must leave the bank and current slot as they were, except that a bank file carrying the
 * identifier word always ends on slot 0. Chosen paths become the remembered FileLocations even
 * when the file cannot be read. A recording editor answers the file selector at once, so the
 * selector steps can be followed through to the files they write.
 */
#include "StoredDataSupport.h"

#include "presets/PresetDataReader.h"
#include "presets/PresetFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

using namespace storetest;

namespace
{

// Has rename's signature but always fails with EIO, so an AtomicFile built on it fails at its last
// step.
int failingRename(const char*, const char*)
{
    errno = EIO;
    return -1;
}

class PresetFilesTest : public IsolatedTest
{
  protected:
    // Joins name onto the test's private folder dir_.
    std::string file(const std::string& name) const { return dir_ / name; }
};

TEST_F(PresetFilesTest, PresetSavedFromOneSlotLoadsIntoAnotherSlotOfAnotherInstance)
{
    const std::string path = file("Bright.zyl");
    TestEffect source;
    source.fill(makeBank("Source"), 3);
    ASSERT_TRUE(source.editorObject->savePresetFileTo(path.c_str()));
    // The saved file is exactly the single-preset block of the current slot, 3.
    EXPECT_EQ(testfs::readBytes(path), writePreset(makeSlot(3, "Source")));

    TestEffect target;
    target.fill(makeBank("Target"), 9);
    ASSERT_TRUE(target.editorObject->loadPresetFileFrom(path.c_str(), false));
    PresetBank expected = makeBank("Target");
    expected[9] = makeSlot(3, "Source"); // the slot index inside the file is not used
    EXPECT_TRUE(sameBank(target.bank(), expected));
    // The loaded preset goes into the target's current slot 9, which stays current, and the editor
    // last shows the loaded name.
    EXPECT_EQ(target.getCurrentPreset(), 9);
    EXPECT_EQ(target.editorObject->shownNames.back(), "Source 3");
}

TEST_F(PresetFilesTest, BankFileIsTheBankBlockAndLoadingItEndsOnSlotZero)
{
    const std::string path = file("Stage.zyw");
    TestEffect source;
    source.fill(makeBank("Source"), 7);
    ASSERT_TRUE(source.editorObject->saveBankFileTo(path.c_str()));
    const Bytes saved = testfs::readBytes(path);
    // A bank file is the 42281-byte bank block itself, identifier word included.
    ASSERT_EQ(saved.size(), 42281u);
    EXPECT_EQ(getWord(saved, 0), static_cast<std::uint32_t>(kId));
    EXPECT_EQ(saved[4], 0x38);
    EXPECT_EQ(getWord(saved, 17), 7u); // the block names slot 7 ...

    TestEffect target;
    target.fill(makeBank("Target"), 4);
    ASSERT_TRUE(target.editorObject->loadBankFileFrom(path.c_str(), false));
    EXPECT_TRUE(sameBank(target.bank(), makeBank("Source")));
    EXPECT_EQ(target.getCurrentPreset(), 0); // ... but a bank file ends on slot 0
    EXPECT_EQ(target.editorObject->shownSlots.back(), 0);
}

// The identifier word tells the byte order; the reversed mode inverts that
// decision, for files whose identifier word and contents disagree.
TEST_F(PresetFilesTest, ByteOrderComesFromTheIdentifierAndReversedModeInvertsIt)
{
    struct Case
    {
        const char* what;
        bool swapContent;
        bool swapId;
        bool reversed;
        bool loads;
    } cases[] = {
        {"native", false, false, false, true},
        {"big-endian writer", true, true, false, true},
        {"contents swapped, identifier native, reversed mode", true, false, true, true},
        {"contents swapped, identifier native", true, false, false, false},
        {"native in reversed mode", false, false, true, false},
        {"big-endian writer in reversed mode", true, true, true, false},
    };
    // Swaps the whole block for swapped contents. When the identifier must disagree with the
    // contents, it writes the native identifier back over word 0.
    auto shape = [](Bytes block, const auto& c)
    {
        if (c.swapContent) block = swapBlock(block);
        if (c.swapContent != c.swapId) putWord(block, 0, static_cast<std::uint32_t>(kId));
        return block;
    };
    const std::string presetPath = file("p.zyl");
    const std::string bankPath = file("b.zyw");
    // A file loads only when the order read from its identifier, inverted in reversed mode,
    // matches its contents. Swapped contents under a native identifier load only in reversed mode,
    // and files that load normally are refused in reversed mode.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        testfs::writeBytes(presetPath, shape(writePreset(makeSlot(2, "In")), c));
        testfs::writeBytes(bankPath, shape(writeBank(makeBank("In"), 5), c));

        TestEffect effect;
        // The preset file loads into current slot 6.
        effect.fill(makeBank("Old"), 6);
        EXPECT_EQ(effect.editorObject->loadPresetFileFrom(presetPath.c_str(), c.reversed), c.loads);
        PresetBank expected = makeBank("Old");
        if (c.loads) expected[6] = makeSlot(2, "In");
        EXPECT_TRUE(sameBank(effect.bank(), expected));

        EXPECT_EQ(effect.editorObject->loadBankFileFrom(bankPath.c_str(), c.reversed), c.loads);
        EXPECT_TRUE(sameBank(effect.bank(), c.loads ? makeBank("In") : expected));
        // Every bank load here ends on slot 0, refused ones included, because each file carries
        // the identifier word in one order or the other.
        EXPECT_EQ(effect.getCurrentPreset(), 0);
    }
}

TEST_F(PresetFilesTest, LegacyFilesLoadInEitherByteOrder)
{
    const std::string presetPath = file("old.zyl");
    const std::string bankPath = file("old.zyw");
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "big-endian" : "native");
        testfs::writeBytes(presetPath, legacyPreset(makeSlot(8, "Legacy"), 36, swapped));
        testfs::writeBytes(bankPath, legacyBank(makeBank("Legacy"), 36, swapped));

        TestEffect effect;
        effect.fill(makeBank("Old"), 3);
        // No byte-order flag is set: the same call loads legacy files of both orders.
        ASSERT_TRUE(effect.editorObject->loadPresetFileFrom(presetPath.c_str(), false));
        PresetBank expected = makeBank("Old");
        expected[3] = makeSlot(8, "Legacy");
        EXPECT_TRUE(sameBank(effect.bank(), expected));
        EXPECT_EQ(effect.getCurrentPreset(), 3);

        ASSERT_TRUE(effect.editorObject->loadBankFileFrom(bankPath.c_str(), false));
        EXPECT_TRUE(sameBank(effect.bank(), makeBank("Legacy")));
        EXPECT_EQ(effect.getCurrentPreset(), 0);
    }
}

TEST_F(PresetFilesTest, DamagedPresetFilesChangeNothing)
{
    const std::string path = file("damaged.zyl");
    for (const Damaged& d : damagedPresets())
    {
        SCOPED_TRACE(d.what);
        testfs::writeBytes(path, d.data);
        TestEffect effect;
        effect.fill(makeBank("Old"), 4);
        EXPECT_FALSE(effect.editorObject->loadPresetFileFrom(path.c_str(), false));
        // Every damaged preset file must be refused with the Old bank and current slot 4 left as
        // they were.
        expectUnchanged(effect, makeBank("Old"), 4);
    }
}

// Damaged bank files leave the bank as it was; one that carries our
// identifier word still ends on slot 0, as every bank file load does.
TEST_F(PresetFilesTest, DamagedBankFilesKeepTheBank)
{
    const std::string path = file("damaged.zyw");
    for (const Damaged& d : damagedBanks())
    {
        SCOPED_TRACE(d.what);
        testfs::writeBytes(path, d.data);
        TestEffect effect;
        effect.fill(makeBank("Old"), 4);
        EXPECT_FALSE(effect.editorObject->loadBankFileFrom(path.c_str(), false));
        EXPECT_TRUE(sameBank(effect.bank(), makeBank("Old")));
        // A refused bank file shows no menu names, and it makes host calls only when it carried
        // the identifier, the same files that end on slot 0.
        EXPECT_EQ(effect.getCurrentPreset(), d.identified ? 0 : 4);
        EXPECT_TRUE(effect.editorObject->menuNames.empty());
        EXPECT_EQ(effect.hostCalls.empty(), !d.identified);
    }
}

// Files and stored values share one judge in front of the block readers: a
// block cut anywhere is refused (the damage tables take a few of these cuts
// through real files and stored values).
TEST_F(PresetFilesTest, BlocksTruncatedAtAnyLengthAreRefused)
{
    using Result = PresetDataReader::Result;
    const Bytes preset = writePreset(makeSlot(5, "Incoming"));
    const Bytes bank = writeBank(makeBank("Incoming"), 7);
    TestEffect effect;
    effect.fill(makeBank("Old"), 4);
    CPresetSystemEditor& editor = *effect.editorObject;
    for (std::size_t n = 0; n < bank.size(); ++n)
    {
        // A prefix under 5 bytes is Unrecognised; from 5 bytes up to one short of the full block
        // it is Rejected.
        const Result expected = n < 5 ? Result::Unrecognised : Result::Rejected;
        // The preset block is only 1361 bytes, so it is tried only while n is below that, while
        // the bank runs through all 42281 lengths.
        if (n < preset.size())
        {
            ASSERT_EQ(PresetDataReader::loadPreset(editor, kId, {preset.data(), n}, false),
                      expected)
                << n;
        }
        ASSERT_EQ(PresetDataReader::loadBank(editor, kId, {bank.data(), n}, false), expected) << n;
    }
    expectUnchanged(effect, makeBank("Old"), 4);
}

TEST_F(PresetFilesTest, FileLargerThanTheCapIsRefusedUnread)
{
    // A valid block padded with zeros: only the size keeps it out.
    Bytes padded = writePreset(makeSlot(1, "Padded"));
    const std::string path = file("huge.zyl");
    TestEffect effect;
    effect.fill(makeBank("Old"), 2);

    // One byte over kMaxFileBytes is refused. At exactly the cap the zero-padded block loads, so
    // zeros after a valid block do no harm.
    padded.resize(PresetFiles::kMaxFileBytes + 1, 0);
    testfs::writeBytes(path, padded);
    EXPECT_FALSE(effect.editorObject->loadPresetFileFrom(path.c_str(), false));
    expectUnchanged(effect, makeBank("Old"), 2);

    padded.resize(PresetFiles::kMaxFileBytes);
    testfs::writeBytes(path, padded);
    EXPECT_TRUE(effect.editorObject->loadPresetFileFrom(path.c_str(), false));
    EXPECT_TRUE(sameSlot(effect.presetMemory().slot(2), makeSlot(1, "Padded")));
}

TEST(PresetFilesPaths, SplitPathAtTheLastSeparator)
{
    struct Case
    {
        std::string path;
        bool accepted;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/home/user/Presets/Bright.zyl", true, "/home/user/Presets/", "Bright.zyl"},
        {"Bright.zyl", true, "", "Bright.zyl"},
        {"/Bright.zyl", true, "/", "Bright.zyl"},
        {"Presets/", true, "Presets/", ""},
        // A backslash is an ordinary name character on this system.
        {"C:\\Presets\\Bright.zyl", true, "", "C:\\Presets\\Bright.zyl"},
        {"/" + std::string(255, 'a'), true, "/", nullptr},
        {"/" + std::string(256, 'a'), false, "old/", "old.zyl"},
    };
    // The buffers start as old.zyl and old/, so a refused path shows that neither is written. The
    // folder keeps everything up to and including the last '/', and the name keeps the rest. A
    // name of 255 characters fits and one of 256 is refused.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        char name[257] = "old.zyl";
        char folder[257] = "old/";
        EXPECT_EQ(PresetFiles::splitPath(c.path.c_str(), name, folder), c.accepted);
        EXPECT_STREQ(folder, c.folder);
        // A null expected name stands for the whole path after its leading '/'.
        EXPECT_EQ(std::string(name), c.name ? c.name : c.path.substr(1));
    }
}

TEST_F(PresetFilesTest, ChosenPathsBecomeTheCurrentLocationsEvenWhenUnreadable)
{
    TestEffect effect;
    effect.fill(makeBank("Old"), 1);
    const FileLocations& where = effect.editorObject->presetFiles().locations();
    const std::string presets = dir_ / "Presets/";

    // The Presets folder does not exist, so the load fails, yet its folder and file name are still
    // remembered.
    EXPECT_FALSE(effect.editorObject->loadPresetFileFrom((presets + "Bright.zyl").c_str(), false));
    EXPECT_EQ(std::string(where.currentDir), presets); // keeps its trailing separator
    EXPECT_STREQ(where.currentPresetFile, "Bright.zyl");

    EXPECT_FALSE(effect.editorObject->loadBankFileFrom((dir_ / "Banks/Live.zyw").c_str(), false));
    EXPECT_EQ(std::string(where.currentDir), dir_ / "Banks/");
    EXPECT_STREQ(where.currentBankFile, "Live.zyw");
    // A bank choice changes the folder and the bank file name, but the preset file name stays.
    EXPECT_STREQ(where.currentPresetFile, "Bright.zyl");
    EXPECT_TRUE(sameBank(effect.bank(), makeBank("Old")));
}

// Folder and name must each fit 256 characters; a longer path would be cut
// and the remembered location would name another file, so it is refused.
TEST_F(PresetFilesTest, PathsOverTheLimitAreRefusedAndChangeNothing)
{
    TestEffect effect;
    effect.fill(makeBank("Old"), 1);
    const FileLocations& where = effect.editorObject->presetFiles().locations();
    const std::string base = dir_.path().string() + "/";
    if (base.size() > 200) GTEST_SKIP() << "temporary folder path too long for this test";
    // base must stay within 200 characters so the runs of 'p' stay positive. atLimit is 256
    // characters in all and overLimit is 257.
    const std::string atLimit = base + std::string(256 - base.size() - 4, 'p') + ".zyl";
    const std::string overLimit = base + std::string(257 - base.size() - 4, 'p') + ".zyl";
    ASSERT_EQ(atLimit.size(), 256u);

    // Saving and loading at the limit works, and it sets the locations that must then survive the
    // refused calls.
    ASSERT_TRUE(effect.editorObject->savePresetFileTo(atLimit.c_str()));
    EXPECT_TRUE(effect.editorObject->loadPresetFileFrom(atLimit.c_str(), false));
    effect.clearRecords();
    const FileLocations before = where;

    testfs::writeBytes(overLimit, writePreset(makeSlot(9, "Far")));
    EXPECT_FALSE(effect.editorObject->loadPresetFileFrom(overLimit.c_str(), false));
    EXPECT_FALSE(effect.editorObject->loadBankFileFrom(overLimit.c_str(), false));
    EXPECT_FALSE(effect.editorObject->savePresetFileTo(overLimit.c_str()));
    EXPECT_FALSE(effect.editorObject->saveBankFileTo(overLimit.c_str()));
    // The file at the long path keeps its contents, so neither refused save wrote to it.
    EXPECT_EQ(testfs::readBytes(overLimit), writePreset(makeSlot(9, "Far")));
    // FileLocations is compared byte for byte, so even bytes after a terminator must be unchanged.
    EXPECT_EQ(std::memcmp(&before, &where, sizeof before), 0);
    expectUnchanged(effect, makeBank("Old"), 1);
}

TEST_F(PresetFilesTest, BareNameIsOpenedInTheWorkingFolderWhichNeverChanges)
{
    const auto workingFolder = std::filesystem::current_path();
    TestEffect effect;
    effect.fill(makeBank("Old"), 2);
    // A bare name is saved in the process's working folder and leaves the remembered folder empty.
    ASSERT_TRUE(effect.editorObject->savePresetFileTo("Bare.zyl"));
    EXPECT_TRUE(std::filesystem::exists(workingFolder / "Bare.zyl"));
    EXPECT_STREQ(effect.editorObject->presetFiles().locations().currentDir, "");
    EXPECT_STREQ(effect.editorObject->presetFiles().locations().currentPresetFile, "Bare.zyl");

    ASSERT_TRUE(effect.editorObject->saveBankFileTo((dir_ / "elsewhere.zyw").c_str()));
    EXPECT_TRUE(effect.editorObject->loadBankFileFrom((dir_ / "elsewhere.zyw").c_str(), false));
    EXPECT_TRUE(effect.editorObject->loadPresetFileFrom("Bare.zyl", false));
    // Loading from another folder and then the bare name again must not move the working folder.
    EXPECT_EQ(std::filesystem::current_path(), workingFolder);
}

TEST_F(PresetFilesTest, SaveFailingAtTheLastStepKeepsThePreviousFile)
{
    std::filesystem::create_directory(dir_.path() / "files");
    const std::string path = file("files/keep.zyl");
    const Bytes previous = writePreset(makeSlot(0, "Previous"));
    testfs::writeBytes(path, previous);

    TestEffect effect;
    effect.fill(makeBank("New"), 3);
    // Every later save goes through an AtomicFile whose rename always fails.
    effect.editorObject->presetFiles().setWriter(AtomicFile(failingRename));
    EXPECT_FALSE(effect.editorObject->savePresetFileTo(path.c_str()));
    EXPECT_FALSE(effect.editorObject->saveBankFileTo(path.c_str()));
    EXPECT_EQ(testfs::readBytes(path), previous);
    // Both failed saves leave the old file as the folder's only entry.
    EXPECT_EQ(testfs::entries(dir_.path() / "files"), std::vector<std::string>{"keep.zyl"});
}

TEST_F(PresetFilesTest, SaveIntoAnUnwritableFolderKeepsThePreviousFile)
{
    const std::filesystem::path locked = dir_.path() / "locked";
    std::filesystem::create_directory(locked);
    const std::string path = (locked / "keep.zyw").string();
    const Bytes previous = writeBank(makeBank("Previous"), 0);
    testfs::writeBytes(path, previous);
    ::chmod(path.c_str(), 0666); // the old way, writing in place, would have succeeded
    ::chmod(locked.c_str(), 0555);

    TestEffect effect;
    effect.fill(makeBank("New"), 3);
    // Permission bits do not stop a privileged user, so the saves run as an unprivileged one. Both
    // must fail because the folder is read-only, though the file itself is writable.
    EXPECT_TRUE(testfs::asUnprivilegedUser(
        [&]
        {
            return !effect.editorObject->saveBankFileTo(path.c_str()) &&
                   !effect.editorObject->savePresetFileTo(path.c_str());
        }));
    EXPECT_EQ(testfs::readBytes(path), previous);
    EXPECT_EQ(testfs::entries(locked), std::vector<std::string>{"keep.zyw"});
}

TEST_F(PresetFilesTest, ReadOnlyPresetFileLoads)
{
    const std::string path = file("installed.zyl");
    testfs::writeBytes(path, writePreset(makeSlot(6, "Installed")));
    ::chmod(path.c_str(), 0444);

    TestEffect effect;
    effect.fill(makeBank("Old"), 2);
    // A file with no write permission still loads into current slot 2.
    EXPECT_TRUE(testfs::asUnprivilegedUser(
        [&]
        {
            return effect.editorObject->loadPresetFileFrom(path.c_str(), false) &&
                   sameSlot(effect.presetMemory().slot(2), makeSlot(6, "Installed"));
        }));
}

// The selector steps only ask for a path and hand it on; here the answer
// comes at once instead of from a later idle.
class ChoosingEditor : public RecordingEditor
{
  public:
    using RecordingEditor::RecordingEditor;

    // Records each request and answers it at once through fileChosen. An empty answer passes
    // nullptr, which the cancelled step below treats as nothing chosen.
    bool chooseFile(const FileRequest& request, FileAction action, bool reversed) override
    {
        requests.push_back({request.title, request.description, request.extension,
                            request.initialFolder, request.defaultName ? request.defaultName : "",
                            request.forSaving});
        fileChosen(action, reversed, answer.empty() ? nullptr : answer.c_str());
        return true;
    }

    struct Request
    {
        std::string title, description, extension, folder, name;
        bool forSaving;
    };
    std::vector<Request> requests;
    // The path the next chooseFile hands on; empty means cancel.
    std::string answer;
};

class ChoosingEffect : public TestEffect
{
  public:
    ChoosingEffect()
    {
        // The old editor is taken before setEditor and deleted only after the effect holds the new
        // one. editorObject is pointed at the chooser as well, so both names reach it.
        AEffEditor* previous = editor_;
        chooser = new ChoosingEditor(this);
        setEditor(chooser);
        delete previous;
        editorObject = chooser;
    }
    ChoosingEditor* chooser;
};

TEST_F(PresetFilesTest, SelectorStepsHandTheChosenPathToTheFileOperations)
{
    ChoosingEffect effect;
    effect.fill(makeBank("Mine"), 5);
    ChoosingEditor& editor = *effect.chooser;

    // Each step asks the selector first, so even the cancelled save is one of the five requests.
    editor.savePresetFile(); // cancelled: nothing happens
    editor.answer = dir_ / "Presets/Warm.zyl";
    std::filesystem::create_directory(dir_.path() / "Presets");
    editor.savePresetFile();
    editor.answer = dir_ / "Presets/All.zyw";
    editor.saveBankFile();
    editor.loadBankFile(true);
    editor.answer = dir_ / "Presets/Warm.zyl";
    editor.loadPresetFile(false);

    // In order, the requests are: the cancelled preset save, the preset save, the bank save, the
    // reversed bank load and the preset load.
    ASSERT_EQ(editor.requests.size(), 5u);
    const std::string folder = dir_ / "Presets/";
    EXPECT_EQ(editor.requests[0].title, "Save preset");
    // Nothing has been chosen yet, so the first request has no folder. The bank save then starts
    // in the folder of the preset saved before it.
    EXPECT_EQ(editor.requests[0].folder, "");
    EXPECT_TRUE(editor.requests[0].forSaving);
    EXPECT_EQ(editor.requests[1].extension, "zyl");
    EXPECT_EQ(editor.requests[1].description, "Zyl Preset");
    EXPECT_EQ(editor.requests[2].title, "Save bank");
    EXPECT_EQ(editor.requests[2].extension, "zyw");
    EXPECT_EQ(editor.requests[2].folder, folder);
    EXPECT_EQ(editor.requests[3].title, "Load bank (endian-reversed)");
    EXPECT_FALSE(editor.requests[3].forSaving);
    EXPECT_EQ(editor.requests[4].title, "Load preset");
    // The saved preset is slot 5, the current slot.
    EXPECT_EQ(testfs::readBytes(folder + "Warm.zyl"), writePreset(makeSlot(5, "Mine")));
    EXPECT_EQ(testfs::readBytes(folder + "All.zyw").size(), 42281u);
    // The reversed bank load refused the native file but still ended on slot
    // 0, where the preset file then went.
    PresetBank expected = makeBank("Mine");
    expected[0] = makeSlot(5, "Mine");
    EXPECT_TRUE(sameBank(effect.bank(), expected));
    EXPECT_EQ(effect.getCurrentPreset(), 0);
}

} // namespace
