/*
 * Tests the two panel buttons drawn from two-frame strips. The on/off button picks its frame from
 * the value. On a left press it flips the value and reports the old value, then the new one, all
 * within the mouse-down call. The speed button flips and reports its value once per left press. It
 * shows its pressed frame while held, whatever the value is, until release. The speed button is
 * placed in a CFrame built for each test, so that frame-level mouse events reach it. shownFrame
 * reads back which strip frame a render actually shows.
 */
#include "editor/CClickKickButton.h"
#include "editor/ZylOnOffButton.h"

#include "ControlTestSupport.h"
#include "gui/CFrame.h"

#include <gtest/gtest.h>

#include <limits>

using namespace controltest;

namespace
{
// Each 72-pixel-high strip splits into two 36-pixel frames, matching the 36-pixel height of both
// rectangles.
constexpr int kStopStrip = 2003;  // 26 x 72: off above, on below
constexpr int kSpeedStrip = 2004; // 27 x 72: released, pressed
const CRect kStopRect(359, 347, 385, 383);
const CRect kSpeedRect(330, 348, 357, 384);
constexpr CCoord kButtonFrameHeight = 36;

TEST(ZylOnOffButton, DrawsTheOnHalfFromOneHalfUp)
{
    Owned<CBitmap> strip(new CBitmap(kStopStrip));
    ASSERT_TRUE(strip->isLoaded());
    // Frame 1 from 0.5 upward, including values above 1. Negative values and NaN show frame 0.
    const struct
    {
        float value;
        int frame;
    } cases[] = {
        {0.0f, 0},
        {0.49f, 0},
        {0.5f, 1},
        {1.0f, 1},
        {7.0f, 1},
        {-1.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    Owned<ZylOnOffButton> button(new ZylOnOffButton(kStopRect, nullptr, 4, strip.get()));
    EXPECT_EQ(button->getStyle(), 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        button->setValue(c.value);
        // Checks the frame the button computes against the frame the render shows.
        EXPECT_EQ(button->frameForValue(), c.frame);
        auto image = render(*button);
        EXPECT_EQ(shownFrame(*image, kStopRect, *strip, kButtonFrameHeight), c.frame);
    }
}

TEST(ZylOnOffButton, ListenerHearsTheOldThenTheNewValue)
{
    const struct
    {
        float start;
        float next;
    } cases[] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.7f, 0.0f}, {0.3f, 1.0f}};
    Owned<CBitmap> strip(new CBitmap(kStopStrip));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        RecordingListener listener;
        Owned<ZylOnOffButton> button(new ZylOnOffButton(kStopRect, &listener, 4, strip.get()));
        button->setValue(c.start);
        CPoint p(370, 360);
        // The whole toggle happens on mouse down, so the button asks for no moved or up events.
        // Begin, both values and end are all heard before this returns.
        EXPECT_EQ(button->onMouseDown(p, kLButton),
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_EQ(listener.values(), (std::vector<float>{c.start, c.next}));
        EXPECT_EQ(listener.begins, 1);
        EXPECT_EQ(listener.ends, 1);
        EXPECT_EQ(button->getValue(), c.next);
    }
}

TEST(ZylOnOffButton, OtherButtonsDoNothing)
{
    RecordingListener listener;
    // No bitmap is needed, because nothing is drawn.
    Owned<ZylOnOffButton> button(new ZylOnOffButton(kStopRect, &listener, 4, nullptr));
    CPoint p(370, 360);
    EXPECT_EQ(button->onMouseDown(p, kRButton), kMouseEventNotHandled);
    // A modifier does not turn the middle button into a press either.
    EXPECT_EQ(button->onMouseDown(p, kMButton | kControl), kMouseEventNotHandled);
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(button->getValue(), 0.0f);
}

class SpeedButtonTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        strip_.reset(new CBitmap(kSpeedStrip));
        ASSERT_TRUE(strip_->isLoaded());
        // The button is not held in Owned. It is added to the frame, and TearDown closes the
        // frame.
        frame_ = new CFrame(CRect(0, 0, 401, 570), nullptr, nullptr);
        button_ = new CClickKickButton(kSpeedRect, &listener_, 3, kButtonFrameHeight, strip_.get());
        frame_->addView(button_);
    }
    void TearDown() override { frame_->close(); }

    int shown()
    {
        auto image = render(*button_);
        return shownFrame(*image, kSpeedRect, *strip_, kButtonFrameHeight);
    }

    Owned<CBitmap> strip_;
    CFrame* frame_ = nullptr;
    CClickKickButton* button_ = nullptr;
    RecordingListener listener_;
};

TEST_F(SpeedButtonTest, EachPressFlipsTheValueAndReportsIt)
{
    const struct
    {
        float start;
        float next;
    } cases[] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.3f, 1.0f}, {0.6f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        button_->setValue(c.start);
        // Rendering first marks the button clean. Clearing the listener afterwards leaves only
        // what the press reports.
        render(*button_);
        listener_.clear();
        CPoint p(340, 360);
        // Unlike the on/off button, this press is handled with the later events wanted, so the
        // release can end the pressed look.
        EXPECT_EQ(frame_->platformOnMouseDown(p, kLButton), kMouseEventHandled);
        EXPECT_EQ(listener_.values(), std::vector<float>{c.next});
        frame_->platformOnMouseUp(p, 0);
        EXPECT_EQ(listener_.values(), std::vector<float>{c.next}) << "nothing on release";
        EXPECT_EQ(button_->getValue(), c.next);
        EXPECT_EQ(listener_.begins, 1);
        EXPECT_EQ(listener_.ends, 1);
    }
}

TEST_F(SpeedButtonTest, ShowsPressedWhileHeldWhateverTheValue)
{
    for (float start : {0.0f, 1.0f})
    {
        SCOPED_TRACE(start);
        button_->setValue(start);
        EXPECT_EQ(shown(), 0);
        CPoint p(340, 360);
        frame_->platformOnMouseDown(p, kLButton);
        EXPECT_EQ(shown(), 1);
        CPoint outside(10, 10);
        frame_->platformOnMouseMoved(outside, kLButton);
        // Once pressed, only the mouse up releases the button, not where the pointer goes.
        EXPECT_EQ(shown(), 1) << "dragging off the button keeps it down";
        // A value change during the hold must not change the pressed frame.
        button_->setValue(0.5f); // the host moves the value meanwhile
        EXPECT_EQ(shown(), 1);
        frame_->platformOnMouseUp(outside, 0);
        EXPECT_EQ(shown(), 0);
        EXPECT_FALSE(button_->isPressed());
    }
}

TEST_F(SpeedButtonTest, IgnoresOtherButtons)
{
    CPoint p(340, 360);
    // Called directly rather than through the frame.
    EXPECT_EQ(button_->onMouseDown(p, kRButton), kMouseEventNotHandled);
    EXPECT_FALSE(button_->isPressed());
    EXPECT_TRUE(listener_.heard.empty());
}

} // namespace
