// The preset bar inside the editor: its build, its actions, file selectors
// run through a scripted dialog program, the manual, and name reports from
// other threads, on a frame without a native window. Every test has its own
// settings store and working folder.

#include "RotaryEditorTestSupport.h"

#include "editor/presetbar/CPSKickButton.h"
#include "editor/presetbar/CPSRockerSwitch.h"
#include "editor/presetbar/CSaveLoadButton.h"
#include "editor/presetbar/CZylTextEdit.h"
#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "gui/COptionMenu.h"
#include "gui/IMultiBitmapControl.h"
#include "tests/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

namespace
{

using editortest::FakeEffect;

// Unique ID given to every BarEffect in this file.
constexpr VstInt32 kId = fourCharCode('Z', 't', '7', 'k');
// Exact sizes these tests expect for a saved bank file and a saved preset file. The label tests
// expect the same sizes for the data the labels store.
constexpr std::size_t kBankFileBytes = 42281;
constexpr std::size_t kPresetFileBytes = 1361;

struct Message
{
    std::string text;
    std::string title;
    // The defaulted equality lets vectors of messages be compared directly in EXPECT_EQ.
    bool operator==(const Message&) const = default;
};

// The editor with its ways out of the process recorded.
class BarEditor : public RotaryEditor
{
  public:
    using RotaryEditor::RotaryEditor;

    // Records the requested path and returns openResult instead of opening anything, so each case
    // picks the outcome the editor reacts to.
    DocumentOpener::Result openDocument(const char* path) override
    {
        opened.emplace_back(path);
        return openResult;
    }
    void showMessage(const char* text, const char* title) override
    {
        messages.push_back({text, title});
    }

    DocumentOpener::Result openResult = DocumentOpener::Result::Opened;
    std::vector<std::string> opened;
    std::vector<Message> messages;
};

// Slot i is named prefix + i and holds values distinct across the bank.
class BarEffect : public FakeEffect
{
  public:
    // The factory makes the effect create a BarEditor, which is what allows the static_cast in
    // bar(). Every slot is then named and filled with values distinct from all others.
    explicit BarEffect(const char* prefix = "Slot")
        : FakeEffect([](FakeEffect* e) -> RotaryEditor* { return new BarEditor(e, e); })
    {
        setUniqueID(kId);
        nameSlots(prefix);
        for (int i = 0; i < kPresetCount; ++i)
            for (int k = 0; k < kPresetValueCount; ++k)
                presetMemory().setValue(i, k, valueOf(i, k));
    }
    void nameSlots(const char* prefix)
    {
        for (int i = 0; i < kPresetCount; ++i)
            presetMemory().setName(i, nameOf(prefix, i).c_str());
    }
    static std::string nameOf(const char* prefix, int i)
    {
        // The parenthesised part builds a std::string first, so the const char* prefix can be
        // added to it. For example, nameOf("Slot", 7) gives "Slot 7".
        return prefix + (" " + std::to_string(i));
    }
    static float valueOf(int slot, int param)
    {
        // Each (slot, param) pair maps to its own index plus 1, so no value is 0. For example,
        // slot 0, param 0 gives 1 / 2000 = 0.0005.
        return static_cast<float>(slot * kPresetValueCount + param + 1) / 2000.0f;
    }
    BarEditor* bar() const { return static_cast<BarEditor*>(rotaryEditor); }
};

class PresetBarEditorTest : public ::testing::Test
{
  protected:
    void open(BarEffect& e) { ASSERT_TRUE(e.bar()->openHeadless()); }
    CControl* control(int32_t tag, const BarEffect* e = nullptr) const
    {
        // With no effect given, the fixture's own instance is used; passing one reaches a second
        // instance's bar.
        return (e ? e : effect_.get())->bar()->barControl(tag);
    }
    CZylTextEdit* nameField() const { return static_cast<CZylTextEdit*>(control(149)); }
    COptionMenu* menu() const { return static_cast<COptionMenu*>(control(161)); }
    CSaveLoadButton* fileButton(int32_t tag) const
    {
        return static_cast<CSaveLoadButton*>(control(tag));
    }

    // A press (and release) on the control with tag; x from its left edge,
    // or its centre when negative.
    void click(int32_t tag, int32_t buttons = kLButton, CCoord x = -1,
               const BarEffect* e = nullptr) const
    {
        CControl* target = control(tag, e);
        ASSERT_NE(target, nullptr) << tag;
        const CRect r = target->getViewSize();
        // A negative x means the centre. For the rocker, a passed x of 31 / 2 = 15.5 lands on 278
        // + 15.5 = 293.5, its centre line.
        CPoint p(x < 0 ? (r.left + r.right) / 2 : r.left + x, (r.top + r.bottom) / 2);
        CFrame* frame = (e ? e : effect_.get())->bar()->getFrame();
        frame->platformOnMouseDown(p, CButtonState(buttons));
        // Every click ends with a release carrying no buttons, so no control is left held between
        // steps.
        frame->platformOnMouseUp(p, CButtonState(0));
    }

    // The file selector runs this script: it keeps its arguments and then
    // runs body.
    void scriptDialog(const std::string& body)
    {
        const std::string script = dir_ / "dialog.sh";
        // The script writes each argument it got on its own line into args.txt, and then runs
        // body.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir_ / "args.txt")
                              << "'\n"
                              << body << "\n";
        // Mode 0755 makes the script executable, so it can run as the selector program.
        std::filesystem::permissions(script, std::filesystem::perms(0755));
        editor_->setFileDialogProgram(script.c_str());
    }
    // The script prints the path on its output, which the tests expect the editor to take as the
    // chosen file.
    void dialogAnswers(const std::string& path) { scriptDialog("echo '" + path + "'"); }
    std::string dialogArgs() const
    {
        std::ifstream in(dir_ / "args.txt");
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Serves the window until the selector has ended (at most a few
    // seconds: the scripts answer at once or after a short sleep).
    bool idleUntilDialogEnds() const
    {
        // Up to 500 rounds of 10 ms, five seconds in all. Each round calls idle so the editor can
        // collect the selector's answer and take it down.
        for (int i = 0; i < 500 && editor_->isFileDialogUp(); ++i)
        {
            editor_->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !editor_->isFileDialogUp();
    }

    void expectBarShows(int current, const std::string& field) const
    {
        // Besides the index, exactly one menu entry (the current one) may carry a check mark.
        EXPECT_EQ(menu()->getCurrentIndex(), current);
        for (int i = 0; i < kPresetCount; ++i)
            EXPECT_EQ(menu()->getEntry(i)->isChecked(), i == current) << i;
        EXPECT_EQ(nameField()->getText(), field);
    }

    testfs::TempFolder dir_;
    // Members are built in declaration order. dir_ exists before its path is used here, and the
    // config variable is set before effect_ is built below it.
    testfs::ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
    std::unique_ptr<BarEffect> effect_ = std::make_unique<BarEffect>();
    // Valid because effect_ is declared, and so built, just above.
    BarEditor* editor_ = effect_->bar();
};

// Each row gives a bar control's class, tag, rect, background resource, strip frame height (0 for
// none) and double-click-only flag. Preset 7 is selected before opening so the initial field text
// and menu check can be verified.
TEST_F(PresetBarEditorTest, BarIsBuiltAsTheTableStatesAboveThePanel)
{
    effect_->selectPreset(7);
    open(*effect_);
    const struct
    {
        std::type_index cls;
        int32_t tag;
        CRect rect;
        int bitmap;
        CCoord frameHeight; // 0: no strip
        bool doubleClickOnly;
    } rows[] = {
        {typeid(CZylTextEdit), 149, CRect(146, 553.5, 262, 568.5), 4000, 0, false},
        {typeid(COptionMenu), 161, CRect(263, 554, 275, 568), 4000, 0, false},
        {typeid(CPSRockerSwitch), 150, CRect(278, 554, 309, 568), 19997, 14, false},
        {typeid(CSaveLoadButton), 151, CRect(54, 554, 66, 568), 19993, 14, false},
        {typeid(CSaveLoadButton), 152, CRect(4, 554, 16, 568), 19994, 14, false},
        {typeid(CPSKickButton), 162, CRect(16, 556, 53, 566), 19990, 10, true},
        {typeid(CSaveLoadButton), 153, CRect(128, 554, 140, 568), 19998, 14, false},
        {typeid(CSaveLoadButton), 154, CRect(69, 554, 81, 568), 19999, 14, false},
        {typeid(CPSKickButton), 163, CRect(81, 556, 128, 566), 19899, 10, true},
        {typeid(CPSKickButton), 166, CRect(333, 554, 345, 568), 19991, 14, false},
        {typeid(CPSKickButton), 164, CRect(311, 554, 323, 568), 19995, 14, false},
        {typeid(CPSKickButton), 167, CRect(371, 554, 383, 568), 19992, 14, false},
        {typeid(CPSKickButton), 165, CRect(349, 554, 361, 568), 19996, 14, false},
        {typeid(CPSKickButton), 168, CRect(384, 554, 400, 568), 989, 14, false},
    };
    const CFrame* frame = editor_->getFrame();
    // The bar controls are expected to be the last views in the frame, so first is the index of
    // the first of them.
    const int32_t first = frame->getNbViews() - static_cast<int32_t>(std::size(rows));
    ASSERT_GT(first, 0) << "the panel comes first";
    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE(row.tag);
        // Created in table order, after (so above) every panel control.
        auto* view = frame->getView(first + static_cast<int32_t>(i));
        // The view at each position must be the control that barControl(tag) returns, which pins
        // down the creation order.
        ASSERT_EQ(view, control(row.tag));
        EXPECT_EQ(std::type_index(typeid(*view)), row.cls);
        EXPECT_EQ(view->getViewSize(), row.rect);
        ASSERT_NE(view->getBackground(), nullptr);
        EXPECT_EQ(view->getBackground()->getResourceId(), row.bitmap);
        if (row.frameHeight > 0)
        {
            auto* strip = dynamic_cast<IMultiBitmapControl*>(view);
            ASSERT_NE(strip, nullptr);
            EXPECT_EQ(strip->getHeightOfOneImage(), row.frameHeight);
            // The strip controls use a zero back offset. The text field and the menu instead use
            // their own top-left corners, as checked below.
            EXPECT_EQ(control(row.tag)->getBackOffset(), CPoint());
        }
        if (auto* button = dynamic_cast<CPSKickButton*>(view))
        {
            EXPECT_EQ(button->isDoubleClickOnly(), row.doubleClickOnly);
        }
    }

    CZylTextEdit* field = nameField();
    EXPECT_STREQ(field->getText(), "Slot 7");
    EXPECT_EQ(field->getBackOffset(), CPoint(146, 553.5));
    EXPECT_EQ(field->getBackColor(), (CColor{255, 255, 255, 255}));
    EXPECT_EQ(field->getFontColor(), (CColor{36, 36, 32, 255}));
    EXPECT_EQ(field->getFrameColor(), (CColor{36, 36, 32, 255}));
    EXPECT_EQ(field->getFont(), kNormalFontSmall);
    EXPECT_EQ(field->getHoriAlign(), kCenterText);
    EXPECT_EQ(field->getStyle(), 0);

    COptionMenu* list = menu();
    EXPECT_EQ(list->getBackOffset(), CPoint(263, 554));
    EXPECT_EQ(list->getStyle(), 0x1E00);
    EXPECT_EQ(list->getNbItemsPerColumn(), 8);
    ASSERT_EQ(list->getNbEntries(), kPresetCount);
    for (int i = 0; i < kPresetCount; ++i)
        EXPECT_EQ(list->getEntry(i)->getTitle(), BarEffect::nameOf("Slot", i));
    expectBarShows(7, "Slot 7");
}

TEST_F(PresetBarEditorTest, ReopenedMenuListsTheCurrentNamesAndChecksTheCurrentPreset)
{
    open(*effect_);
    // Between closing and reopening, three names are changed and preset 12 is selected, so the
    // menu rebuilt on open must show the new names and check slot 12.
    editor_->close();
    for (int i : {0, 12, 31})
        effect_->presetMemory().setName(i, ("Renamed " + std::to_string(i)).c_str());
    effect_->selectPreset(12);
    open(*effect_);
    for (int i = 0; i < kPresetCount; ++i)
        EXPECT_STREQ(menu()->getEntry(i)->getTitle(), effect_->presetMemory().name(i));
    expectBarShows(12, "Renamed 12");
    // At rest the rocker's value is 0.
    EXPECT_EQ(control(150)->getValue(), 0.0f);
}

TEST_F(PresetBarEditorTest, RockerStepsOneSlotAndStopsAtBothEnds)
{
    const struct
    {
        int start;
        bool right;
        int expected;
    } cases[] = {{31, true, 31}, {0, false, 0}, {5, true, 6}, {5, false, 4}};
    open(*effect_);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        effect_->selectPreset(c.start);
        // The centre line belongs to the right half.
        click(150, kLButton, c.right ? 31.0 / 2 : 1);
        EXPECT_EQ(effect_->getCurrentPreset(), c.expected);
        // Stepping only selects a slot; it does not rename the slot it lands on.
        EXPECT_STREQ(effect_->presetMemory().name(c.expected),
                     BarEffect::nameOf("Slot", c.expected).c_str());
        expectBarShows(c.expected, BarEffect::nameOf("Slot", c.expected));
    }
}

TEST_F(PresetBarEditorTest, MenuEntrySelectsItsSlotAndStoresItsTitle)
{
    open(*effect_);
    menu()->getEntry(5)->setTitle("Chosen from the list");
    // Closing the popup on entry 5 selects slot 5, stores the entry's changed title as that slot's
    // name, and loads its values (parameter 17 is one sample).
    menu()->popupClosed(5);
    EXPECT_EQ(effect_->getCurrentPreset(), 5);
    EXPECT_STREQ(effect_->presetMemory().name(5), "Chosen from the list");
    EXPECT_FLOAT_EQ(effect_->getParameter(17), BarEffect::valueOf(5, 17));
    expectBarShows(5, "Chosen from the list");
}

TEST_F(PresetBarEditorTest, TypedNameRenamesTheCurrentSlotWithinTheNameRule)
{
    effect_->selectPreset(3);
    open(*effect_);
    CFrame* frame = editor_->getFrame();
    click(149);
    ASSERT_TRUE(nameField()->isEditing());
    // Forty backspaces clear "Slot 3" (six characters) with plenty of margin.
    for (int i = 0; i < 40; ++i) // clears "Slot 3" and more
    {
        VstKeyCode back{0, VKEY_BACK, 0};
        frame->platformOnKeyDown(back);
    }
    const std::string typed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"; // 30 characters
    for (char c : typed)
    {
        VstKeyCode key{c, 0, 0};
        frame->platformOnKeyDown(key);
    }
    VstKeyCode enter{0, VKEY_RETURN, 0};
    frame->platformOnKeyDown(enter);

    // Of the 30 typed characters, the stored name keeps 23 bytes while the menu entry and field
    // keep 24, so the display carries one more character than memory.
    EXPECT_EQ(effect_->presetMemory().name(3), typed.substr(0, 23));
    EXPECT_EQ(menu()->getEntry(3)->getTitle(), typed.substr(0, 24));
    expectBarShows(3, typed.substr(0, 24));
}

TEST_F(PresetBarEditorTest, NamesAreCutAtWholeUtf8Characters)
{
    const std::string a21(21, 'a');
    const std::string a22(22, 'a');
    const std::string a23(23, 'a');
    const std::string a20(20, 'a');
    const struct
    {
        std::string text;
        std::string stored; // 23 bytes at most
        std::string shown;  // 24 bytes at most
    } cases[] = {
        {a22 + "\xC3\xA9" + "x", a22, a22 + "\xC3\xA9"},                 // é at bytes 22..23
        {a21 + "\xE2\x82\xAC" + "y", a21, a21 + "\xE2\x82\xAC"},         // € at 21..23
        {a23 + "\xC3\xBC", a23, a23},                                    // ü at 23..24
        {a20 + "\xF0\x9F\x98\x80" + "z", a20, a20 + "\xF0\x9F\x98\x80"}, // an emoji at 20..23
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
    };
    effect_->selectPreset(9);
    open(*effect_);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        // Setting the text and calling valueChanged commits a name as the field would, without
        // typing key by key.
        nameField()->setText(c.text.c_str());
        nameField()->valueChanged();
        EXPECT_EQ(effect_->presetMemory().name(9), c.stored);
        EXPECT_EQ(menu()->getEntry(9)->getTitle(), c.shown);
        EXPECT_EQ(nameField()->getText(), c.shown);
    }
}

TEST_F(PresetBarEditorTest, CompareMemoriesCarryAPresetToAnotherInstance)
{
    const struct
    {
        int32_t store;
        int32_t recall;
        int source;
        int target;
    } memories[] = {{164, 166, 3, 20}, {165, 167, 11, 21}};
    BarEffect other("Other");
    open(*effect_);
    open(other);
    // Both memories are filled before either is recalled: they are apart.
    for (const auto& m : memories)
    {
        // Selects the source slot and then stores it, so each memory holds a different slot.
        menu()->popupClosed(m.source);
        click(m.store);
    }
    auto* otherMenu = static_cast<COptionMenu*>(other.bar()->barControl(161));
    auto* otherField = static_cast<CZylTextEdit*>(other.bar()->barControl(149));
    for (const auto& m : memories)
    {
        SCOPED_TRACE(m.store);
        otherMenu->popupClosed(m.target);
        // Recalling through the other instance's own frame writes the carried name and all values
        // into its currently selected slot.
        click(m.recall, kLButton, -1, &other);
        const std::string name = BarEffect::nameOf("Slot", m.source);
        EXPECT_EQ(other.getCurrentPreset(), m.target);
        EXPECT_EQ(other.presetMemory().name(m.target), name);
        for (int k = 0; k < kPresetValueCount; ++k)
            EXPECT_FLOAT_EQ(other.presetMemory().value(m.target, k),
                            BarEffect::valueOf(m.source, k));
        EXPECT_EQ(otherMenu->getEntry(m.target)->getTitle(), name);
        EXPECT_EQ(otherMenu->getCurrentIndex(), m.target);
        EXPECT_EQ(otherField->getText(), name);
    }
    // Slots not recalled into keep their own "Other" names.
    EXPECT_STREQ(otherMenu->getEntry(0)->getTitle(), "Other 0");
}

TEST_F(PresetBarEditorTest, LabelsStoreOnDoubleClickAndClearOnControlDoubleClick)
{
    const struct
    {
        int32_t tag;
        const char* value;
        std::size_t bytes;
    } labels[] = {{162, "DefaultBank", kBankFileBytes}, {163, "DefaultPreset", kPresetFileBytes}};
    open(*effect_);
    SettingsStore* settings = editor_->presetStore().settings();
    for (const auto& label : labels)
    {
        SCOPED_TRACE(label.value);
        ByteBuffer stored;
        click(label.tag, kLButton);
        // Reads at most 1 << 20 bytes. A single click stores nothing, and later a single click
        // must not erase what a double-click stored.
        EXPECT_FALSE(settings->readBinary(label.value, 1 << 20, stored)) << "a single click";
        click(label.tag, kLButton | kDoubleClick);
        ASSERT_TRUE(settings->readBinary(label.value, 1 << 20, stored));
        EXPECT_EQ(stored.size(), label.bytes);
        click(label.tag, kLButton);
        EXPECT_TRUE(settings->readBinary(label.value, 1 << 20, stored));
        click(label.tag, kLButton | kDoubleClick | kControl);
        // Control with a double-click erases the stored entry.
        EXPECT_FALSE(settings->readBinary(label.value, 1 << 20, stored));
    }
}

TEST_F(PresetBarEditorTest, SelectorsShowTheirTitlesFolderAndFileType)
{
    const struct
    {
        int32_t tag;
        int32_t buttons;
        std::vector<std::string> args;
    } cases[] = {
        {151, kLButton, {"--title=Load bank", "--filename=/zyl/presets/", "*.zyw"}},
        {151, kRButton, {"--title=Load bank (endian-reversed)"}},
        {153, kLButton, {"--title=Load preset", "--filename=/zyl/presets/", "*.zyl"}},
        {153, kRButton, {"--title=Load preset (endian-reversed)"}},
        {152, kLButton, {"--title=Save bank", "--save", "--filename=/zyl/presets/Live.zyw"}},
        {154, kLButton, {"--title=Save preset", "--save", "--filename=/zyl/presets/Bright.zyl"}},
        {154, kRButton, {"--title=Save preset"}},
    };
    FileLocations& where = editor_->presetFiles().locations();
    // snprintf with sizeof keeps each fixed-size field inside its buffer.
    std::snprintf(where.currentDir, sizeof where.currentDir, "/zyl/presets/");
    std::snprintf(where.currentPresetFile, sizeof where.currentPresetFile, "Bright.zyl");
    std::snprintf(where.currentBankFile, sizeof where.currentBankFile, "Live.zyw");
    // The script exits with 1 and prints nothing, which the editor sees as a cancelled selector.
    scriptDialog("exit 1"); // cancelled
    open(*effect_);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args.front());
        click(c.tag, c.buttons);
        ASSERT_TRUE(idleUntilDialogEnds());
        const std::string args = dialogArgs();
        for (const std::string& expected : c.args)
            EXPECT_NE(args.find(expected + "\n"), std::string::npos) << args;
        // A middle click starts nothing.
        click(c.tag, kMButton);
        EXPECT_FALSE(editor_->isFileDialogUp());
    }
    EXPECT_STREQ(where.currentDir, "/zyl/presets/") << "a cancelled selector changes nothing";
}

TEST_F(PresetBarEditorTest, SavedFilesLoadBackThroughTheSelector)
{
    const std::string bankPath = dir_ / "bank.zyw";
    const std::string presetPath = dir_ / "preset.zyl";
    effect_->selectPreset(3);
    open(*effect_);

    dialogAnswers(bankPath);
    // The bank save selector stays up until idle is served, so the checks below see it mid-choice.
    click(152);
    // The arrow stays pressed while its selector is up.
    EXPECT_TRUE(editor_->isFileDialogUp());
    EXPECT_EQ(fileButton(152)->frameForState(), 2);
    // A second file button is refused while a selector is up.
    click(153); // one selector at a time
    EXPECT_FALSE(fileButton(153)->isHeld());
    ASSERT_TRUE(idleUntilDialogEnds());
    EXPECT_FALSE(fileButton(152)->isHeld());
    EXPECT_NE(fileButton(152)->frameForState(), 2);
    EXPECT_EQ(std::filesystem::file_size(bankPath), kBankFileBytes);
    // Only the file name is kept as the current bank file, not the full path.
    EXPECT_EQ(std::string(editor_->presetFiles().locations().currentBankFile), "bank.zyw");

    // Renaming and moving to slot 5 first lets the bank load prove it restores the saved names.
    effect_->nameSlots("Changed");
    effect_->selectPreset(5);
    click(151);
    ASSERT_TRUE(idleUntilDialogEnds());
    for (int i = 0; i < kPresetCount; ++i)
    {
        EXPECT_EQ(effect_->presetMemory().name(i), BarEffect::nameOf("Slot", i));
        EXPECT_STREQ(menu()->getEntry(i)->getTitle(), effect_->presetMemory().name(i));
    }
    // A bank always ends on slot 0, whatever it names.
    EXPECT_EQ(effect_->getCurrentPreset(), 0);
    expectBarShows(0, "Slot 0");

    // Slot 4 is saved as a preset file and later loaded into slot 9, so a preset load must write
    // into the current slot.
    menu()->popupClosed(4);
    dialogAnswers(presetPath);
    click(154);
    ASSERT_TRUE(idleUntilDialogEnds());
    EXPECT_EQ(std::filesystem::file_size(presetPath), kPresetFileBytes);
    menu()->popupClosed(9);
    click(153);
    ASSERT_TRUE(idleUntilDialogEnds());
    EXPECT_EQ(effect_->getCurrentPreset(), 9);
    EXPECT_EQ(effect_->presetMemory().name(9), BarEffect::nameOf("Slot", 4));
    for (int k = 0; k < kPresetValueCount; ++k)
        EXPECT_FLOAT_EQ(effect_->presetMemory().value(9, k), BarEffect::valueOf(4, k));
    for (int i = 0; i < kPresetCount; ++i)
        EXPECT_EQ(menu()->getEntry(i)->getTitle(), BarEffect::nameOf("Slot", i == 9 ? 4 : i));
    expectBarShows(9, BarEffect::nameOf("Slot", 4));
}

TEST_F(PresetBarEditorTest, PendingFileChoiceIsDroppedWhenTheEditorGoes)
{
    const std::string bankPath = dir_ / "other.zyw";
    {
        BarEffect other("Other");
        ASSERT_TRUE(other.bar()->saveBankFileTo(bankPath.c_str()));
    }
    // The dialog answers only after the window has gone.
    scriptDialog("sleep 0.3; echo '" + bankPath + "'");
    for (const bool destroyEffect : {false, true})
    {
        SCOPED_TRACE(destroyEffect);
        open(*effect_);
        click(151);
        ASSERT_TRUE(editor_->isFileDialogUp());
        if (destroyEffect)
        {
            // continue skips the rest of the pass, because editor_ no longer points at a live
            // editor.
            effect_.reset(); // closes the editor, then frees it
            continue;
        }
        editor_->close();
        EXPECT_FALSE(editor_->isFileDialogUp());
        // 500 ms is longer than the script's 300 ms sleep, so its answer exists before the editor
        // reopens.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        open(*effect_);
        for (int i = 0; i < 5; ++i)
            editor_->idle();
        // The late answer must be dropped: slot 0 keeps its name and no current bank file is
        // recorded.
        EXPECT_EQ(effect_->presetMemory().name(0), std::string("Slot 0"));
        EXPECT_STREQ(editor_->presetFiles().locations().currentBankFile, "");
        editor_->close();
    }
}

TEST_F(PresetBarEditorTest, NameReportsFromAnotherThreadWaitForTheWindowsIdle)
{
    BarEffect source("Chunk");
    source.selectPreset(6);
    void* chunk = nullptr;
    // Slot 6 of the source effect is selected, so the chunk carries its "Chunk" names with slot 6
    // current.
    const VstInt32 size = source.getChunk(&chunk);
    ASSERT_GT(size, 0);

    effect_->selectPreset(2);
    open(*effect_);
    std::thread host(
        [&]
        {
            // A failed ASSERT here returns only from the lambda; the checks after join still run.
            ASSERT_EQ(effect_->setChunk(chunk, size), 0);
            char name[] = "Named by the host, 30 bytes..";
            effect_->setProgramName(name);
        });
    // Joining means both calls have finished before any check runs, so the bar lagging behind
    // proves the updates wait for idle.
    host.join();

    // Nothing on the bar moved yet.
    EXPECT_STREQ(menu()->getEntry(0)->getTitle(), "Slot 0");
    expectBarShows(2, "Slot 2");

    // One idle on the window's thread applies everything reported: all the chunk names, slot 6 as
    // current, and the host's name cut to 24 bytes.
    editor_->idle();
    const std::string shown = std::string("Named by the host, 30 bytes..").substr(0, 24);
    for (int i = 0; i < kPresetCount; ++i)
        EXPECT_EQ(menu()->getEntry(i)->getTitle(), i == 6 ? shown : BarEffect::nameOf("Chunk", i));
    expectBarShows(6, shown);
}

TEST_F(PresetBarEditorTest, ManualOpensTheStoredPathOrSaysWhyNot)
{
    using Result = DocumentOpener::Result;
    const std::string path = "/usr/share/doc/zyl torvel/manual.html";
    const Message generic{"Could not open user manual", ""};
    const Message acrobat{"Make sure Acrobat Reader is installed", "Could not open manual file"};
    const struct
    {
        bool stored;
        Result result;
        bool opens;
        std::vector<Message> messages;
    } cases[] = {
        {false, Result::Opened, false, {generic}},
        {true, Result::NoApplication, true, {acrobat}},
        {true, Result::Failed, true, {generic}},
        {true, Result::Opened, true, {}},
    };
    open(*effect_);
    SettingsStore* settings = editor_->presetStore().settings();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.result));
        // Each case writes or erases the ManualPath key before pressing.
        if (c.stored)
            ASSERT_TRUE(settings->writeString("ManualPath", path.c_str()));
        else
            settings->erase("ManualPath");
        editor_->opened.clear();
        editor_->messages.clear();
        editor_->openResult = c.result;
        CFrame* frame = editor_->getFrame();
        // (392, 561) lies inside the manual button's rect, 384..400 by 554..568.
        CPoint at(392, 561);
        frame->platformOnMouseDown(at, CButtonState(kLButton));
        EXPECT_EQ(editor_->opened,
                  c.opens ? std::vector<std::string>{path} : std::vector<std::string>{});
        EXPECT_EQ(editor_->messages, c.messages);
        // Released already, before the mouse comes up.
        auto* button = static_cast<CPSKickButton*>(control(168));
        // By the time the press returns, the button already shows released with value 0, even
        // though the mouse-up has not arrived yet.
        EXPECT_FALSE(button->isPressed());
        EXPECT_EQ(button->getValue(), 0.0f);
        frame->platformOnMouseUp(at, CButtonState(0));
    }
}

} // namespace
