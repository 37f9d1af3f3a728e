// Mouse, wheel and key sequences on the library controls, dispatched
// through a window-less frame as the window would dispatch them.

#include "GuiTestSupport.h"
#include "gui/CKickButton.h"
#include "gui/CKnob.h"
#include "gui/COnOffButton.h"
#include "gui/COptionMenu.h"
#include "gui/CRockerSwitch.h"
#include "gui/CTextEdit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace guitest;
using testing::ElementsAre;

namespace
{
// Fixture: a 400×300 frame with no window, built on a FixedKnobMode editor set to kLinearMode so
// knobs follow straight drags. RecordingListener collects each reported value with its tag, plus
// the counts of edit begins and ends.
class ControlInput : public testing::Test
{
  protected:
    FixedKnobMode editor_{kLinearMode};
    RecordingListener listener_;
    // The frame takes every view handed to add(), and the destructor closes it, so tests never
    // delete views themselves.
    CFrame* frame_ = new CFrame(CRect(0, 0, 400, 300), nullptr, &editor_);

    ~ControlInput() override { frame_->close(); }

    template <class T> T* add(T* view)
    {
        frame_->addView(view);
        return view;
    }
    // press, move and release use the same platform entry points a window would call, so the
    // frame's own hit testing and focus handling decide which view gets each event.
    void press(CPoint p, int32_t buttons) { frame_->platformOnMouseDown(p, buttons); }
    void move(CPoint p, int32_t buttons) { frame_->platformOnMouseMoved(p, buttons); }
    void release(CPoint p, int32_t buttons) { frame_->platformOnMouseUp(p, buttons); }
    // Each key sends a key-down and then a key-up with the same code; virt 0 with a character
    // types that character.
    void key(unsigned char virt, int32_t character = 0, unsigned char modifier = 0)
    {
        VstKeyCode code;
        code.virt = virt;
        code.character = character;
        code.modifier = modifier;
        frame_->platformOnKeyDown(code);
        frame_->platformOnKeyUp(code);
    }
    // What idle would paint, drawn into a throw-away image.
    void paintPending()
    {
        COffscreenContext image(nullptr, 400, 300);
        for (const CRect& r : frame_->takeUpdateRegion())
            frame_->drawRect(&image, r);
    }
};

// Each row starts again at 0.2. Moving 50 pixels up or right is a quarter of the 200-pixel range:
// 0.2 + 0.25 = 0.45. Shift makes the same 50 pixels a tenth of that: 0.2 + 0.025 = 0.225. Moving
// down 20 and left 20 adds up to -40 pixels, or -0.2, landing on 0. Moving 900 pixels up would
// reach 4.7, and the value is held at 1.
TEST_F(ControlInput, LinearKnobDragFollowsDistanceAndShiftIsFiner)
{
    auto* knob = add(new CKnob(CRect(100, 100, 144, 144), &listener_, 5, nullptr));
    struct Row
    {
        const char* name;
        int32_t modifiers;
        CCoord dx;
        CCoord dy;
        float expected;
    } rows[] = {
        // 200 pixels sweep the range; up and right both count.
        {"up 50", 0, 0, -50, 0.45f},
        {"right 50", 0, 50, 0, 0.45f},
        {"down 20 left 20", 0, -20, 20, 0.0f},
        {"shift up 50", kShift, 0, -50, 0.225f},
        {"far beyond the top", 0, 0, -900, 1.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        knob->setValue(0.2f);
        const CPoint start(120, 120);
        press(start, kLButton | row.modifiers);
        move(CPoint(start.x + row.dx, start.y + row.dy), kLButton | row.modifiers);
        // The release passes only the row's modifiers, with no button flag.
        release(CPoint(start.x + row.dx, start.y + row.dy), row.modifiers);
        EXPECT_NEAR(knob->getValue(), row.expected, 1e-5);
    }
}

// Switching to shift mid-drag restarts from the current point. The shift move at the same position
// changes nothing, and the next 20 pixels count at a tenth, 0.1 / 10 = 0.01. The whole drag is one
// edit, so a begin and an end are each heard once.
TEST_F(ControlInput, KnobStaysContinuousWhenShiftChangesMidDrag)
{
    auto* knob = add(new CKnob(CRect(100, 100, 144, 144), &listener_, 5, nullptr));
    knob->setValue(0.2f);
    press(CPoint(120, 120), kLButton);
    move(CPoint(120, 100), kLButton); // 20 px: +0.1
    EXPECT_NEAR(knob->getValue(), 0.3f, 1e-5);
    move(CPoint(120, 100), kLButton | kShift); // no movement: no jump
    EXPECT_NEAR(knob->getValue(), 0.3f, 1e-5);
    move(CPoint(120, 80), kLButton | kShift); // 20 px fine: +0.01
    EXPECT_NEAR(knob->getValue(), 0.31f, 1e-5);
    release(CPoint(120, 80), kShift);
    EXPECT_EQ(listener_.begins, 1);
    EXPECT_EQ(listener_.ends, 1);
}

// Control-click sets the default value and reports it once. The wheel steps by the wheel
// increment: 0.5 + 0.05 = 0.55. With shift the step is a tenth, so 0.55 - 0.005 = 0.545.
TEST_F(ControlInput, KnobResetsOnControlClickAndTurnsWithTheWheel)
{
    auto* knob = add(new CKnob(CRect(100, 100, 144, 144), &listener_, 5, nullptr));
    knob->setDefaultValue(0.35f);
    knob->setValue(0.9f);
    press(CPoint(120, 120), kLButton | kControl);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.35f);
    ASSERT_EQ(listener_.heard.size(), 1u);

    knob->setWheelInc(0.05f);
    knob->setValue(0.5f);
    frame_->platformOnWheel(CPoint(120, 120), 1.0f, 0);
    EXPECT_NEAR(knob->getValue(), 0.55f, 1e-6);
    frame_->platformOnWheel(CPoint(120, 120), -1.0f, kShift); // zoom factor 10
    EXPECT_NEAR(knob->getValue(), 0.545f, 1e-6);

    // At the top the wheel changes nothing once drawn, and stays silent.
    knob->setValue(1.0f);
    paintPending();
    listener_.heard.clear();
    frame_->platformOnWheel(CPoint(120, 120), 1.0f, 0);
    EXPECT_TRUE(listener_.heard.empty());
}

TEST_F(ControlInput, KnobArrowKeysStepWhenFocused)
{
    auto* knob = add(new CKnob(CRect(100, 100, 144, 144), &listener_, 5, nullptr));
    knob->setWantsFocus(true);
    knob->setWheelInc(0.1f);
    knob->setValue(0.5f);
    // The click gives the knob focus because it was set to want focus. The arrow keys then step by
    // the wheel increment: up adds 0.1 to reach 0.6, and left twice takes off 0.2 to reach 0.4.
    press(CPoint(120, 120), kLButton);
    release(CPoint(120, 120), 0);
    ASSERT_EQ(frame_->getFocusView(), knob);
    key(VKEY_UP);
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-6);
    key(VKEY_LEFT);
    key(VKEY_LEFT);
    EXPECT_NEAR(knob->getValue(), 0.4f, 1e-6);
}

// Pressing shows the pushed state (value 1) without reporting it, and releasing over the button
// reports 1 then 0. When the pointer is dragged off before release, the value drops to 0 and only
// 0 is reported. A right-button press reports nothing.
TEST_F(ControlInput, KickButtonReportsOnReleaseOnlyWhenReleasedOverIt)
{
    auto* kick = add(new CKickButton(CRect(10, 10, 40, 40), &listener_, 3, 30, nullptr));
    press(CPoint(20, 20), kLButton);
    EXPECT_FLOAT_EQ(kick->getValue(), 1.0f);
    EXPECT_TRUE(listener_.heard.empty());
    release(CPoint(20, 20), kLButton);
    EXPECT_THAT(listener_.values(), ElementsAre(1.0f, 0.0f));

    listener_.heard.clear();
    press(CPoint(20, 20), kLButton);
    move(CPoint(80, 80), kLButton); // dragged off: released state
    EXPECT_FLOAT_EQ(kick->getValue(), 0.0f);
    release(CPoint(80, 80), kLButton);
    EXPECT_THAT(listener_.values(), ElementsAre(0.0f));

    listener_.heard.clear();
    press(CPoint(20, 20), kRButton);
    EXPECT_TRUE(listener_.heard.empty());
}

// A left click toggles the button to 1. A double-click press still counts as a left click and
// toggles it back to 0. A right press changes nothing, so the listener hears exactly 1 then 0.
TEST_F(ControlInput, OnOffButtonTogglesOnLeftClicksOnly)
{
    auto* button = add(new COnOffButton(CRect(10, 10, 40, 40), &listener_, 4, nullptr));
    press(CPoint(20, 20), kLButton);
    release(CPoint(20, 20), kLButton);
    press(CPoint(20, 20), kLButton | kDoubleClick);
    press(CPoint(20, 20), kRButton);
    EXPECT_THAT(listener_.values(), ElementsAre(1.0f, 0.0f));
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
}

TEST_F(ControlInput, RockerStepsBySideAndRestsOnRelease)
{
    // 31 pixels wide: the centre line is x = 15.5 from the left edge.
    auto* rocker = add(new CRockerSwitch(CRect(38, 10, 69, 24), &listener_, 148, 14, nullptr));
    // The centre line is at 38 + 15.5 = 53.5. Presses at x 40 and 53 hit the left side (-1), and
    // presses at 53.5 and 68 hit the right side (+1). Each press is reported, then the release
    // reports 0 and the switch rests at 0.
    struct Row
    {
        CCoord x;
        float pressed;
    } rows[] = {{40, -1.0f}, {53, -1.0f}, {53.5, 1.0f}, {68, 1.0f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.x);
        listener_.heard.clear();
        press(CPoint(row.x, 15), kLButton);
        release(CPoint(row.x, 15), kLButton);
        EXPECT_THAT(listener_.values(), ElementsAre(row.pressed, 0.0f));
        EXPECT_FLOAT_EQ(rocker->getValue(), 0.0f);
    }
}

// Typing edits a working copy. X, then two backspaces that remove X and t, then g and y give
// "Inigy", while getText keeps "Init" until Return commits. The commit is reported once under the
// control's tag and clears the focus. A second edit typing Z is dropped by Escape and reports
// nothing.
TEST_F(ControlInput, TextEditTypesCommitsOnReturnAndCancelsOnEscape)
{
    auto* edit = add(new CTextEdit(CRect(10, 10, 130, 25), &listener_, 149, "Init"));
    press(CPoint(20, 15), kLButton);
    ASSERT_TRUE(edit->isEditing());
    key(0, 'X');
    key(VKEY_BACK);
    key(VKEY_BACK);
    key(0, 'g');
    key(0, 'y');
    EXPECT_STREQ(edit->getText(), "Init"); // not committed yet
    key(VKEY_RETURN);
    EXPECT_STREQ(edit->getText(), "Inigy");
    ASSERT_EQ(listener_.heard.size(), 1u);
    EXPECT_EQ(listener_.heard[0].tag, 149);
    EXPECT_EQ(frame_->getFocusView(), nullptr);

    press(CPoint(20, 15), kLButton);
    key(0, 'Z');
    key(VKEY_ESCAPE);
    EXPECT_STREQ(edit->getText(), "Inigy");
    EXPECT_EQ(listener_.heard.size(), 1u);
}

// A click on another view ends the edit by committing it first, so the text change is heard before
// the button's toggle.
TEST_F(ControlInput, TextEditCommitsWhenAnotherViewTakesTheClick)
{
    auto* edit = add(new CTextEdit(CRect(10, 10, 130, 25), &listener_, 149, "A"));
    add(new COnOffButton(CRect(200, 10, 230, 40), &listener_, 4, nullptr));
    press(CPoint(20, 15), kLButton);
    key(0, 'b');
    press(CPoint(210, 20), kLButton);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_STREQ(edit->getText(), "Ab");
    ASSERT_EQ(listener_.heard.size(), 2u);
    EXPECT_EQ(listener_.heard[0].tag, 149); // the commit comes before the toggle
    EXPECT_EQ(listener_.heard[1].tag, 4);
}

// A 300-byte starting text is cut to kMaxTextLength bytes.
TEST_F(ControlInput, TextEditKeepsAtMost255Bytes)
{
    auto* edit =
        add(new CTextEdit(CRect(10, 10, 130, 25), &listener_, 149, std::string(300, 'q').c_str()));
    EXPECT_EQ(std::string(edit->getText()).size(), CTextEdit::kMaxTextLength);
}

// The menu has 32 entries, 8 per column. Closing the pop-up with -1 is a dismissal: nothing is
// reported and entry 3 stays current. Choosing 5 reports 5, makes entry 5 current and moves the
// check mark from 3 to 5.
TEST_F(ControlInput, OptionMenuChoiceBecomesCurrentAndReachesTheListener)
{
    auto* menu = add(new COptionMenu(CRect(263, 10, 275, 24), &listener_, 161, nullptr, nullptr,
                                     kPopupStyle | kCheckStyle | kNoTextStyle | kNoDrawStyle));
    for (int i = 0; i < 32; ++i)
        menu->addEntry(("Preset " + std::to_string(i)).c_str(), i);
    menu->setNbItemsPerColumn(8);
    menu->setCurrent(3);

    press(CPoint(265, 15), kLButton);
    EXPECT_TRUE(menu->isPopupOpen());
    menu->popupClosed(-1); // dismissed
    EXPECT_TRUE(listener_.heard.empty());
    EXPECT_EQ(menu->getCurrentIndex(), 3);

    press(CPoint(265, 15), kLButton);
    menu->popupClosed(5);
    ASSERT_EQ(listener_.heard.size(), 1u);
    EXPECT_FLOAT_EQ(listener_.heard[0].value, 5.0f);
    EXPECT_EQ(menu->getCurrentIndex(), 5);
    EXPECT_TRUE(menu->getEntry(5)->isChecked());
    EXPECT_FALSE(menu->getEntry(3)->isChecked());

    // Re-choosing the current entry is still reported (it reselects).
    menu->popupClosed(5);
    EXPECT_EQ(listener_.heard.size(), 2u);
}

// 32 entries at 8 per column make 4 columns. Subtracting 2 from the extent removes the 1-pixel
// offset that the points below add on each side, which gives a 16-pixel row. The index is column ×
// 8 + row, so column 2, row 3 is entry 19. Points are taken at cell centres, and a point beyond
// the extent finds no entry (-1).
TEST_F(ControlInput, OptionMenuPopupLaysEntriesOutInColumns)
{
    auto* menu = add(new COptionMenu(CRect(263, 10, 275, 24), &listener_, 161));
    for (int i = 0; i < 32; ++i)
        menu->addEntry("Entry");
    menu->setNbItemsPerColumn(8);
    const CPoint extent = menu->popupSize();
    const CCoord column = (extent.x - 2) / 4;
    const CCoord row = (extent.y - 2) / 8;
    EXPECT_DOUBLE_EQ(row, 16.0);
    struct Row
    {
        int column;
        int row;
        int index;
    } rows[] = {{0, 0, 0}, {0, 7, 7}, {1, 0, 8}, {2, 3, 19}, {3, 7, 31}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(
            menu->popupIndexAt(CPoint(1 + (r.column + 0.5) * column, 1 + (r.row + 0.5) * row)),
            r.index);
    }
    EXPECT_EQ(menu->popupIndexAt(CPoint(extent.x + 5, 5)), -1);

    // The pop-up picture marks the current entry.
    menu->setCurrent(0);
    COffscreenContext image(nullptr, extent.x, extent.y);
    menu->drawPopup(&image, -1);
    // Drawing with no hovered entry (-1) still paints the pop-up, so its centre pixel comes out
    // fully opaque.
    EXPECT_EQ(image.getPixel(static_cast<int>(extent.x / 2), static_cast<int>(extent.y / 2)).alpha,
              255);
}
} // namespace
