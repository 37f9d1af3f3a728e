/*
 * Drives the three preset-bar control classes inside a CFrame with no native window. Mouse events
 * enter at the frame's platform entry points, and each test checks three things: what the shared
 * RecordingListener heard, which mouse result each press returned, and which strip frame a fresh
 * render shows. Each control is added to the fixture's frame, so the frame's own hit testing finds
 * it under the test point. TearDown closes that frame unless a test has already let it go. In the
 * table-driven cases, each button mask comes with the values the listener should hear, and an
 * empty list means the press must be refused.
 */
#include "editor/presetbar/CPSKickButton.h"
#include "editor/presetbar/CPSRockerSwitch.h"
#include "editor/presetbar/CSaveLoadButton.h"

#include "ControlTestSupport.h"
#include "gui/CFrame.h"

#include <gtest/gtest.h>

using namespace controltest;

namespace
{
// The rects below match these strip sizes. For example, the rocker rect is 309 - 278 = 31 wide and
// 568 - 554 = 14 high, and 70 / 14 gives its five frames. The bank label is 37 wide with frames 30
// / 3 = 10 high.
constexpr int kRockerStrip = 19997;    // 31 x 70, five frames
constexpr int kLoadBankStrip = 19993;  // 12 x 42, three frames
constexpr int kBankLabelStrip = 19990; // 37 x 30, three frames
constexpr int kManualStrip = 989;      // 16 x 42, three frames
// Every rect lies in the bottom row of the 401 x 570 fixture frame, so the points the tests press
// fall inside both the frame and the intended control.
const CRect kRockerRect(278, 554, 309, 568);
const CRect kLoadBankRect(54, 554, 66, 568);
const CRect kBankLabelRect(16, 556, 53, 566);
const CRect kManualRect(384, 554, 400, 568);

class PresetBarTest : public ::testing::Test
{
  protected:
    // The frame is large enough to hold every rect above; the rightmost edge is 400 and the lowest
    // is 568.
    void SetUp() override { frame_ = new CFrame(CRect(0, 0, 401, 570), nullptr, nullptr); }
    void TearDown() override
    {
        // The window-closing test closes the frame from a listener and nulls frame_ first, so this
        // check keeps the frame from being closed a second time.
        if (frame_) frame_->close();
    }

    // Puts the control into the frame so the frame's event dispatch reaches it, and returns the
    // typed pointer so the test can query it afterwards.
    template <class T> T* add(T* control)
    {
        frame_->addView(control);
        return control;
    }
    // Returns the frame's result so tests can see whether the control asked for the move and up
    // events that follow.
    CMouseEventResult down(CCoord x, CCoord y, int32_t buttons)
    {
        CPoint p(x, y);
        return frame_->platformOnMouseDown(p, buttons);
    }
    void up(CCoord x, CCoord y)
    {
        CPoint p(x, y);
        frame_->platformOnMouseUp(p, 0);
    }
    // Passing no buttons gives a hover move; passing kLButton turns the move into a drag.
    void moveTo(CCoord x, CCoord y, int32_t buttons = 0)
    {
        CPoint p(x, y);
        frame_->platformOnMouseMoved(p, buttons);
    }
    // Renders the control, then matches its pixels against each frameHeight-tall slice of the
    // strip and returns the index of the slice shown.
    int shown(CControl& control, const CBitmap& strip, CCoord frameHeight)
    {
        auto image = render(control);
        return shownFrame(*image, control.getViewSize(), strip, frameHeight);
    }

    CFrame* frame_ = nullptr;
    // One recorder shared by every control in a test. Cases call clear() before each press so only
    // that press's values and begin count are checked.
    RecordingListener listener_;
};

// Each case adds a fresh button, presses at (30, 560), releases, and removes the button, so no
// pressed state leaks into the next case. A plain button fires 1 on any left press. A
// double-click-only button fires only when kDoubleClick is set, and sends 0.5 if Control is also
// held. Right presses are always refused.
TEST_F(PresetBarTest, KickButtonFiresOnPressAndDoubleClickOnlyButtonsWaitForADoubleClick)
{
    const struct
    {
        bool doubleClickOnly;
        int32_t buttons;
        std::vector<float> heard;
    } cases[] = {
        {false, kLButton, {1.0f}},
        {false, kLButton | kControl, {1.0f}},
        {false, kLButton | kDoubleClick, {1.0f}},
        {false, kRButton, {}},
        {true, kLButton, {}},
        {true, kLButton | kDoubleClick, {1.0f}},
        {true, kLButton | kDoubleClick | kControl, {0.5f}},
        {true, kLButton | kDoubleClick | kShift, {1.0f}},
        {true, kRButton | kDoubleClick, {}},
    };
    Owned<CBitmap> strip(new CBitmap(kBankLabelStrip));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "double-click only " << c.doubleClickOnly << " buttons " << c.buttons);
        auto* button = add(new CPSKickButton(kBankLabelRect, &listener_, 162, 10, strip.get(),
                                             CPoint(), c.doubleClickOnly));
        listener_.clear();
        // (30, 560) lies inside kBankLabelRect, which spans 16..53 by 556..566.
        const CMouseEventResult result = down(30, 560, c.buttons);
        EXPECT_EQ(listener_.values(), c.heard) << "heard on the press itself";
        // A refused press still reports it was handled but wants no move or up events. An accepted
        // press wants the up event, because the release is what clears the pressed state.
        EXPECT_EQ(result, c.heard.empty() ? kMouseDownEventHandledButDontNeedMovedOrUpEvents
                                          : kMouseEventHandled);
        EXPECT_EQ(button->isPressed(), !c.heard.empty());
        up(30, 560);
        EXPECT_EQ(listener_.values(), c.heard) << "nothing on release";
        // After the release the value is 0, and begins staying 0 shows the press sends no
        // begin/end edit bracket around its value.
        EXPECT_EQ(button->getValue(), 0.0f);
        EXPECT_FALSE(button->isPressed());
        EXPECT_EQ(listener_.begins, 0);
        frame_->removeView(button);
    }
}

// Strip frames for this button: 0 at rest, 1 under the mouse, 2 while pressed.
TEST_F(PresetBarTest, KickButtonLightsUnderTheMouseAndShowsThePress)
{
    Owned<CBitmap> strip(new CBitmap(kManualStrip));
    ASSERT_TRUE(strip->isLoaded());
    auto* button =
        add(new CPSKickButton(kManualRect, &listener_, 168, 14, strip.get(), CPoint(), false));
    EXPECT_EQ(shown(*button, *strip, 14), 0);
    // (390, 560) is inside kManualRect, which spans 384..400 by 554..568.
    moveTo(390, 560);
    EXPECT_TRUE(button->isHovered());
    EXPECT_EQ(shown(*button, *strip, 14), 1);
    down(390, 560, kLButton);
    EXPECT_EQ(shown(*button, *strip, 14), 2);
    // A drag far outside the rect keeps frame 2, because the frame comes from the press state
    // rather than the pointer position.
    moveTo(200, 100, kLButton);
    EXPECT_EQ(shown(*button, *strip, 14), 2) << "the frame follows the press, not the drag";
    up(200, 100);
    // Releasing outside the rect also drops the hover, so the rest frame 0 returns.
    EXPECT_FALSE(button->isHovered());
    EXPECT_EQ(shown(*button, *strip, 14), 0);

    // The mouse-up of a press may never arrive (a message box took the
    // mouse): the owner shows the button released.
    moveTo(390, 560);
    down(390, 560, kLButton);
    // Clearing the press by hand must mark the view dirty. The mouse is still over the button, so
    // the redraw shows the hover frame 1 rather than 0.
    button->setPressed(false);
    EXPECT_TRUE(button->isDirty());
    EXPECT_EQ(shown(*button, *strip, 14), 1);
}

// Left presses and modified right presses send 1, a plain right press sends 0.5, and a middle
// press or a modifier alone is not handled. Unlike the kick button, an accepted press returns
// "handled but no moved or up events", because the value goes back to 0 within the press itself.
TEST_F(PresetBarTest, SaveLoadButtonSendsHalfForAPlainRightClick)
{
    const struct
    {
        int32_t buttons;
        std::vector<float> heard;
    } cases[] = {
        {kLButton, {1.0f}},
        {kRButton, {0.5f}},
        {kRButton | kShift, {1.0f}},
        {kRButton | kControl, {1.0f}},
        {kLButton | kRButton, {1.0f}},
        {kLButton | kDoubleClick, {1.0f}},
        {kMButton, {}},
        {kShift, {}},
    };
    Owned<CBitmap> strip(new CBitmap(kLoadBankStrip));
    auto* button = add(new CSaveLoadButton(kLoadBankRect, &listener_, 151, 14, strip.get()));
    int framesDuringCall = -1;
    // Samples the button's frame while the listener runs, to show the button is drawn pressed
    // (frame 2) at that moment.
    listener_.onValueChanged = [&](CControl*) { framesDuringCall = button->frameForState(); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.buttons);
        listener_.clear();
        framesDuringCall = -1;
        // (60, 560) lies inside kLoadBankRect, which spans 54..66 horizontally.
        const CMouseEventResult result = down(60, 560, c.buttons);
        EXPECT_EQ(listener_.values(), c.heard);
        EXPECT_EQ(result, c.heard.empty() ? kMouseEventNotHandled
                                          : kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        if (!c.heard.empty())
        {
            EXPECT_EQ(framesDuringCall, 2) << "pressed while the listener runs";
        }
        EXPECT_EQ(button->getValue(), 0.0f) << "back to 0 before the press returns";
    }
    // With no listener attached, the button refuses even a left press.
    button->setListener(nullptr);
    CPoint p(60, 560);
    EXPECT_EQ(button->onMouseDown(p, kLButton), kMouseEventNotHandled);
}

TEST_F(PresetBarTest, SaveLoadButtonLightsUnderTheMouseAndIgnoresKeys)
{
    Owned<CBitmap> strip(new CBitmap(kLoadBankStrip));
    ASSERT_TRUE(strip->isLoaded());
    auto* button = add(new CSaveLoadButton(kLoadBankRect, &listener_, 151, 14, strip.get()));
    EXPECT_EQ(shown(*button, *strip, 14), 0);
    moveTo(60, 560);
    EXPECT_EQ(shown(*button, *strip, 14), 1);
    // A value of 1 alone selects the pressed frame 2, with no mouse press involved.
    button->setValue(1.0f);
    EXPECT_EQ(shown(*button, *strip, 14), 2);
    button->setValue(0.0f);
    // x = 100 is right of the rect (54..66), so the hover frame goes away.
    moveTo(100, 560);
    EXPECT_EQ(shown(*button, *strip, 14), 0);

    // Return, Enter and Space all give -1, meaning the key is not taken, and the listener hears
    // nothing from them.
    for (unsigned char key : {VKEY_RETURN, VKEY_ENTER, VKEY_SPACE})
    {
        VstKeyCode code{0, key, 0};
        EXPECT_EQ(button->onKeyDown(code), -1);
        EXPECT_EQ(button->onKeyUp(code), -1);
    }
    EXPECT_TRUE(listener_.heard.empty());
}

// The rocker spans x 278..309, so its centre is 278 + 31 / 2 = 293.5. Points below the centre send
// -1, the centre and above send +1, Shift changes nothing, and a right press sends nothing. The
// value holds the side only while pressed and is 0 again after release.
TEST_F(PresetBarTest, RockerSendsTheSidePressedAtOnce)
{
    const struct
    {
        CCoord x;
        int32_t buttons;
        std::vector<float> heard;
    } cases[] = {
        {280, kLButton, {-1.0f}},  {293, kLButton, {-1.0f}},
        {293.5, kLButton, {1.0f}}, // the centre line counts as right
        {308, kLButton, {1.0f}},   {280, kLButton | kShift, {-1.0f}},
        {280, kRButton, {}},
    };
    Owned<CBitmap> strip(new CBitmap(kRockerStrip));
    auto* rocker = add(
        new CPSRockerSwitch(kRockerRect, &listener_, 150, 14, strip.get(), CPoint(), kHorizontal));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        listener_.clear();
        down(c.x, 560, c.buttons);
        EXPECT_EQ(listener_.values(), c.heard);
        if (!c.heard.empty())
        {
            EXPECT_EQ(rocker->getValue(), c.heard[0]);
        }
        up(c.x, 560);
        EXPECT_EQ(listener_.values(), c.heard) << "nothing on release";
        EXPECT_EQ(rocker->getValue(), 0.0f);
        EXPECT_EQ(listener_.begins, 0);
    }
}

// Strip frames for the rocker: 0 at rest, 1 and 2 hovering over the left and right halves, 3 and 4
// pressed on the left and right.
TEST_F(PresetBarTest, RockerShowsHoverThenPressAndKeepsThePressedSideWhileHeld)
{
    Owned<CBitmap> strip(new CBitmap(kRockerStrip));
    ASSERT_TRUE(strip->isLoaded());
    auto* rocker = add(
        new CPSRockerSwitch(kRockerRect, &listener_, 150, 14, strip.get(), CPoint(), kHorizontal));
    const auto frameNow = [&] { return shown(*rocker, *strip, 14); };
    EXPECT_EQ(frameNow(), 0);
    moveTo(282, 560);
    EXPECT_EQ(frameNow(), 1);
    moveTo(300, 560);
    EXPECT_EQ(frameNow(), 2);
    moveTo(282, 560);
    down(282, 560, kLButton);
    EXPECT_EQ(frameNow(), 3);
    moveTo(300, 560, kLButton);
    EXPECT_EQ(frameNow(), 3) << "the pressed side does not follow the mouse";
    up(300, 560);
    // The release at x 300 does not recompute the hovered side, so the left hover from before the
    // press stays until the next move.
    EXPECT_EQ(frameNow(), 1) << "until the next movement the hover stays where it was";
    moveTo(301, 560);
    EXPECT_EQ(frameNow(), 2);
    moveTo(100, 560);
    EXPECT_EQ(frameNow(), 0);
    // A press with no hover move before it still shows the pressed right side, frame 4.
    down(300, 560, kLButton);
    EXPECT_EQ(frameNow(), 4);
}

TEST_F(PresetBarTest, ButtonsSurviveTheWindowClosingInTheirListener)
{
    // The listener closes the whole window, as a host may while a file
    // selector or a message is up. The control must not touch itself after
    // the frame let it go (the sanitizer build catches any such use).
    Owned<CBitmap> arrow(new CBitmap(kLoadBankStrip));
    Owned<CBitmap> manual(new CBitmap(kManualStrip));
    add(new CSaveLoadButton(kLoadBankRect, &listener_, 151, 14, arrow.get()));
    add(new CPSKickButton(kManualRect, &listener_, 168, 14, manual.get(), CPoint(), false));
    listener_.onValueChanged = [&](CControl*)
    {
        // frame_ is nulled before close() so TearDown does not close the frame again.
        CFrame* closing = frame_;
        frame_ = nullptr;
        closing->close();
    };
    CPoint p(60, 560);
    // The press at (60, 560) hits only the save/load button, so the listener runs once.
    frame_->platformOnMouseDown(p, kLButton);
    ASSERT_EQ(frame_, nullptr);
    EXPECT_EQ(listener_.heard.size(), 1u);
    // The bitmap's count back at 1, the Owned handle alone, shows that the button holding it as
    // background was released with the frame.
    EXPECT_EQ(arrow->getNbReference(), 1) << "the button is gone";
}

TEST_F(PresetBarTest, ButtonsCalledDirectlySurviveBeingRemovedInTheirListener)
{
    Owned<CBitmap> arrow(new CBitmap(kLoadBankStrip));
    Owned<CBitmap> manual(new CBitmap(kManualStrip));
    CControl* buttons[] = {
        add(new CSaveLoadButton(kLoadBankRect, &listener_, 151, 14, arrow.get())),
        add(new CPSKickButton(kManualRect, &listener_, 168, 14, manual.get(), CPoint(), false)),
    };
    // The listener removes the calling control and asks the frame to release it, in the middle of
    // that control's own onMouseDown.
    listener_.onValueChanged = [&](CControl* control) { frame_->removeView(control, true); };
    for (CControl* button : buttons)
    {
        // The top-left corner belongs to the view, so onMouseDown treats the point as inside it.
        CPoint p = button->getViewSize().getTopLeft();
        button->onMouseDown(p, kLButton); // its last reference goes inside this call
    }
    EXPECT_EQ(listener_.heard.size(), 2u);
    // Both controls are gone from the frame, and neither bitmap still has a reference from a
    // control.
    EXPECT_EQ(frame_->getNbViews(), 0);
    EXPECT_EQ(arrow->getNbReference(), 1);
    EXPECT_EQ(manual->getNbReference(), 1);
}

} // namespace
