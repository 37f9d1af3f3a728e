/*
 * Tests CAnimKnob3 in a window-less frame: which strip frame it shows for a value and detent
 * setting, and how a drag, Shift, a reset click and the wheel change its value. It also checks
 * what the knob reports to the listener as begin, value and end. KnobTest loads the knob strip
 * once per test and builds a fresh frame. It adds knobs at the panel's first knob place, and mouse
 * events go through the frame's platform calls, so hit testing finds the knob at the point. Many
 * cases redraw before acting, because whether an unchanged value is still reported follows the
 * knob's dirty state.
 */
#include "editor/CAnimKnob3.h"

#include "ControlTestSupport.h"
#include "gui/CFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace controltest;

namespace
{
constexpr int kKnobStrip = 2002;
// 101 frames of 44 pixels each: frame 0 is the bottom of the range and frame 100 the top.
constexpr int kKnobFrames = 101;
constexpr CCoord kKnobSize = 44;
const CRect kKnobRect(20, 53, 64, 97);
// Non-finite values a host could send; the cases expect them pinned to an end of the strip.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class KnobTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // strip_ holds one reference for the whole test, and every knob added refers to this same
        // loaded bitmap.
        strip_.reset(new CBitmap(kKnobStrip));
        ASSERT_TRUE(strip_->isLoaded());
        frame_ = new CFrame(CRect(0, 0, 401, 570), nullptr, nullptr);
    }
    void TearDown() override { frame_->close(); }

    // The defaults give a continuous knob over the whole strip. A wheel fine factor of 0.2 makes
    // Shift shrink a wheel step to a fifth: 0.05 becomes 0.01.
    CAnimKnob3* addKnob(int32_t steps = 0, float rangeStart = 0.0f, float rangeEnd = 1.0f)
    {
        auto* knob = new CAnimKnob3(kKnobRect, &listener_, 17, kKnobFrames, kKnobSize, strip_.get(),
                                    CPoint(), steps, rangeStart, rangeEnd);
        knob->setWheelFineFactor(0.2f);
        frame_->addView(knob);
        return knob;
    }

    // Draws the knob as the window would, so it is clean afterwards.
    void redraw(CAnimKnob3* knob) { render(*knob); }

    // Presses go through the frame, which finds the view under the point. (42, 75) is the centre
    // of kKnobRect: 20 + 22 and 53 + 22.
    CMouseEventResult press(CCoord x, CCoord y, int32_t buttons)
    {
        CPoint p(x, y);
        return frame_->platformOnMouseDown(p, buttons);
    }
    void move(CCoord x, CCoord y, int32_t buttons)
    {
        CPoint p(x, y);
        frame_->platformOnMouseMoved(p, buttons);
    }
    void release(CCoord x, CCoord y)
    {
        CPoint p(x, y);
        frame_->platformOnMouseUp(p, 0);
    }

    Owned<CBitmap> strip_;
    CFrame* frame_ = nullptr;
    RecordingListener listener_;
};

struct FrameCase
{
    int32_t steps;
    float rangeStart;
    float rangeEnd;
    float value;
    int frame;
};

TEST_F(KnobTest, DrawsTheStripFrameOfItsValueAndDetent)
{
    // A continuous knob is expected at round(value × 100): 0.333 shows frame 33, and 0.996 shows
    // frame 100. A stepped knob is expected at detent round(value × (steps − 1)), spread evenly
    // from rangeStart × 100 to rangeEnd × 100. With three detents over 40..60, 0.3 × 2 = 0.6
    // rounds to detent 1 (frame 50), and 0.24 × 2 = 0.48 rounds to detent 0 (frame 40).
    const FrameCase cases[] = {
        // Continuous: the whole strip, rounded to the nearest frame.
        {0, 0, 1, 0.0f, 0},
        {0, 0, 1, 0.5f, 50},
        {0, 0, 1, 1.0f, 100},
        {0, 0, 1, 0.004f, 0},
        {0, 0, 1, 0.996f, 100},
        {0, 0, 1, 0.333f, 33},
        // Type: three detents over frames 40..60.
        {3, 0.4f, 0.6f, 0.0f, 40},
        {3, 0.4f, 0.6f, 0.24f, 40},
        {3, 0.4f, 0.6f, 0.3f, 50},
        {3, 0.4f, 0.6f, 0.5f, 50},
        {3, 0.4f, 0.6f, 0.76f, 60},
        {3, 0.4f, 0.6f, 1.0f, 60},
        // Setup: six detents, frames 20..70.
        {6, 0.2f, 0.7f, 0.0f, 20},
        {6, 0.2f, 0.7f, 0.2f, 30},
        {6, 0.2f, 0.7f, 0.4f, 40},
        {6, 0.2f, 0.7f, 0.6f, 50},
        {6, 0.2f, 0.7f, 0.8f, 60},
        {6, 0.2f, 0.7f, 1.0f, 70},
        // Size: five detents, frames 30..70.
        {5, 0.3f, 0.7f, 0.0f, 30},
        {5, 0.3f, 0.7f, 0.25f, 40},
        {5, 0.3f, 0.7f, 0.5f, 50},
        {5, 0.3f, 0.7f, 0.75f, 60},
        {5, 0.3f, 0.7f, 1.0f, 70},
        // Values a host may send outside the range stay on the strip (and a
        // stepped knob on its end detents).
        {0, 0, 1, 1.5f, 100},
        {0, 0, 1, -0.3f, 0},
        {0, 0, 1, kNaN, 0},
        {0, 0, 1, kInf, 100},
        {3, 0.4f, 0.6f, 1.5f, 60},
        {3, 0.4f, 0.6f, -2.0f, 40},
        {6, 0.2f, 0.7f, kNaN, 20},
    };
    for (const FrameCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "steps " << c.steps << " value " << c.value);
        // Never added to a frame and owned by Owned, so each case starts from a new knob.
        Owned<CAnimKnob3> knob(new CAnimKnob3(kKnobRect, &listener_, 12, kKnobFrames, kKnobSize,
                                              strip_.get(), CPoint(), c.steps, c.rangeStart,
                                              c.rangeEnd));
        knob->setValue(c.value);
        EXPECT_EQ(knob->frameIndex(), c.frame);
        auto image = render(*knob);
        // The frame read back from the rendered image must match frameIndex, so drawing uses the
        // same index the knob reports.
        EXPECT_EQ(shownFrame(*image, kKnobRect, *strip_, kKnobSize), c.frame);
        EXPECT_FALSE(knob->isDirty());
    }
}

struct DragCase
{
    const char* what;
    CCoord dx;
    CCoord dy;
    int32_t buttons;
    float expected;
};

// Up and right both raise the value. At 1/250 per pixel, 50 px adds 0.2 to reach 0.4, and 20 px
// down gives 0.2 − 0.08 = 0.12. With Shift, 50 px adds 50 / 1250 = 0.04, giving 0.24. Results are
// clamped to 0..1.
TEST_F(KnobTest, LinearDragFollowsDragScaleAndShift)
{
    // dragScale 0.25: 250 pixels for the whole range, 1250 with Shift.
    const DragCase cases[] = {
        {"50 px up", 0, -50, kLButton, 0.4f},
        {"50 px right", 50, 0, kLButton, 0.4f},
        {"25 up and 25 right", 25, -25, kLButton, 0.4f},
        {"50 px up with Shift", 0, -50, kLButton | kShift, 0.24f},
        {"20 px down", 0, 20, kLButton, 0.12f},
        {"past the top", 0, -400, kLButton, 1.0f},
        {"past the bottom", -100, 0, kLButton, 0.0f},
    };
    for (const DragCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CAnimKnob3* knob = addKnob();
        knob->setDragScale(0.25f);
        knob->setValue(0.2f);
        redraw(knob);
        listener_.clear();
        EXPECT_EQ(press(42, 75, c.buttons), kMouseEventHandled);
        EXPECT_TRUE(listener_.heard.empty()) << "pressing alone changes nothing";
        move(42 + c.dx, 75 + c.dy, c.buttons);
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-5);
        // One move gives exactly one report; the press gave only the begin, and the release brings
        // the matching end.
        ASSERT_EQ(listener_.heard.size(), 1u);
        EXPECT_NEAR(listener_.heard[0].value, c.expected, 1e-5);
        release(42 + c.dx, 75 + c.dy);
        EXPECT_EQ(listener_.begins, 1);
        EXPECT_EQ(listener_.ends, 1);
        // Removed so that the next case's knob is the only view under the point.
        frame_->removeView(knob);
    }
}

TEST_F(KnobTest, ShiftPressedMidDragKeepsTheValueContinuous)
{
    CAnimKnob3* knob = addKnob();
    knob->setDragScale(0.25f);
    knob->setValue(0.2f);
    redraw(knob);
    press(42, 75, kLButton);
    // Shift changes the rate only for movement after it: 0.2 + 25/250 = 0.3, then + 25/1250 =
    // 0.32, then + 25/250 = 0.42. The value already reached is kept.
    move(42, 50, kLButton); // 25 px at 1/250
    EXPECT_NEAR(knob->getValue(), 0.3f, 1e-5);
    move(42, 50, kLButton | kShift); // same place, now fine
    EXPECT_NEAR(knob->getValue(), 0.3f, 1e-5);
    move(42, 25, kLButton | kShift); // 25 px more at 1/1250
    EXPECT_NEAR(knob->getValue(), 0.32f, 1e-5);
    move(42, 25, kLButton); // Shift released in place
    EXPECT_NEAR(knob->getValue(), 0.32f, 1e-5);
    move(42, 0, kLButton); // 25 px more at 1/250
    EXPECT_NEAR(knob->getValue(), 0.42f, 1e-5);
}

TEST_F(KnobTest, DragIgnoresTheHostsCircularKnobMode)
{
    // A frame without an editor reports circular mode; a press on the right
    // edge of a circular knob would jump the value.
    CAnimKnob3* knob = addKnob();
    knob->setValue(0.5f);
    redraw(knob);
    // (63, 75) lies on the knob's right edge, since kKnobRect ends at x = 64.
    press(63, 75, kLButton);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
}

TEST_F(KnobTest, ControlClickAndDoubleClickReset)
{
    // Each combination resets the knob in a single press. The press reports begin, the default
    // value and end, and asks for no move or up events.
    const int32_t resets[] = {kLButton | kControl, kLButton | kDoubleClick,
                              kLButton | kControl | kShift};
    for (int32_t buttons : resets)
    {
        SCOPED_TRACE(buttons);
        CAnimKnob3* knob = addKnob();
        knob->setDefaultValue(0.349485f);
        knob->setValue(0.8f);
        redraw(knob);
        listener_.clear();
        EXPECT_EQ(press(42, 75, buttons), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_FLOAT_EQ(knob->getValue(), 0.349485f);
        ASSERT_EQ(listener_.heard.size(), 1u);
        EXPECT_FLOAT_EQ(listener_.heard[0].value, 0.349485f);
        EXPECT_EQ(listener_.begins, 1);
        EXPECT_EQ(listener_.ends, 1);

        // Already at the reset value and drawn: nothing to report.
        redraw(knob);
        listener_.clear();
        press(42, 75, buttons);
        EXPECT_TRUE(listener_.heard.empty());
        frame_->removeView(knob);
    }
}

TEST_F(KnobTest, IgnoresOtherButtonsAndWorksOnlyWithAListener)
{
    CAnimKnob3* knob = addKnob();
    CPoint p(42, 75);
    // The right button is ignored. With no listener, even the left button is not handled and no
    // edit begins.
    EXPECT_EQ(knob->onMouseDown(p, kRButton), kMouseEventNotHandled);
    knob->setListener(nullptr);
    EXPECT_EQ(knob->onMouseDown(p, kLButton), kMouseEventNotHandled);
    EXPECT_EQ(listener_.begins, 0);
}

struct WheelCase
{
    float start;
    float step;
    float distance;
    int32_t buttons;
    float expected;
};

TEST_F(KnobTest, WheelStepsByNotchAndFineFactor)
{
    // Shift scales the step by the fine factor: 0.05 × 0.2 gives 0.51. Results are clamped to
    // 0..1: 0.98 + 0.05 stops at 1.0, and 0.02 − 0.05 stops at 0.0.
    const WheelCase cases[] = {
        {0.5f, 0.05f, 1.0f, 0, 0.55f},
        {0.5f, 0.05f, 3.0f, 0, 0.55f}, // several notches at once count as one
        {0.5f, 0.05f, -2.0f, 0, 0.45f},
        {0.5f, 0.05f, 0.05f, 0, 0.5025f}, // a fraction of a notch keeps its size
        {0.5f, 0.05f, -0.1f, 0, 0.495f},
        {0.5f, 0.05f, 1.0f, kShift, 0.51f},
        {0.5f, 0.01f, -1.0f, kShift, 0.498f},
        {0.98f, 0.05f, 1.0f, 0, 1.0f},
        {0.02f, 0.05f, -1.0f, 0, 0.0f},
    };
    for (const WheelCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.distance << " notches");
        CAnimKnob3* knob = addKnob();
        knob->setWheelStep(c.step);
        knob->setValue(c.start);
        redraw(knob);
        listener_.clear();
        // The frame answers true when the knob takes the wheel event.
        EXPECT_TRUE(frame_->platformOnWheel(CPoint(42, 75), c.distance, c.buttons));
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-6);
        ASSERT_EQ(listener_.heard.size(), 1u);
        EXPECT_NEAR(listener_.heard[0].value, c.expected, 1e-6);
        EXPECT_EQ(listener_.begins, 1);
        EXPECT_EQ(listener_.ends, 1);
        frame_->removeView(knob);
    }
}

TEST_F(KnobTest, WheelAtTheEndReportsOnlyUntilRedrawn)
{
    CAnimKnob3* knob = addKnob();
    knob->setWheelStep(0.05f);
    knob->setValue(0.98f);
    redraw(knob);
    // Clamping at 1.0 is still reported once, because setValue left the knob dirty.
    frame_->platformOnWheel(CPoint(42, 75), 1.0f, 0);
    EXPECT_FLOAT_EQ(knob->getValue(), 1.0f);
    EXPECT_EQ(listener_.heard.size(), 1u);
    redraw(knob);
    listener_.clear();
    // After a redraw, the same turn keeps 1.0 and reports nothing, not even a begin, though the
    // frame still answers true.
    EXPECT_TRUE(frame_->platformOnWheel(CPoint(42, 75), 1.0f, 0));
    EXPECT_FLOAT_EQ(knob->getValue(), 1.0f);
    EXPECT_TRUE(listener_.heard.empty());
    EXPECT_EQ(listener_.begins, 0);
}

} // namespace
