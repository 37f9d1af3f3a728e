/*
 * Tests ZylVerticalSwitch, a lever drawn from a strip of 65 frames 186 px high, placed with tag 2
 * and a RecordingListener in a panel-sized CFrame. Mouse and wheel events go through the frame's
 * platform entry points, so hit-testing and the begin and end of an edit run as in the editor;
 * keys go straight to onKeyDown. Value 1 shows the top frame and value 0 the bottom one, and
 * drags, keys and clicks move the value in frames of 1/64, while the wheel uses its own step.
 */
#include "editor/ZylVerticalSwitch.h"

#include "ControlTestSupport.h"
#include "gui/CFrame.h"

#include <gtest/gtest.h>

#include <limits>

using namespace controltest;

namespace
{
constexpr int kLeverStrip = 2005;
constexpr int kLeverFrames = 65;
constexpr CCoord kLeverHeight = 186;
const CRect kLeverRect(330, 149, 385, 335);
constexpr float kDragTop = 38;
constexpr float kDragBottom = 152;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class LeverTest : public ::testing::Test
{
  protected:
    // Wheel step 0.15 and fine factor 0.1 are the figures WheelUpRaisesTheLever checks; drag rows
    // 38 and 152 bound the arc.
    void SetUp() override
    {
        strip_.reset(new CBitmap(kLeverStrip));
        ASSERT_TRUE(strip_->isLoaded());
        frame_ = new CFrame(CRect(0, 0, 401, 570), nullptr, nullptr);
        lever_ =
            new ZylVerticalSwitch(kLeverRect, &listener_, 2, strip_.get(), kDragTop, kDragBottom);
        lever_->setWheelStep(0.15f);
        lever_->setWheelFineFactor(0.1f);
        frame_->addView(lever_);
    }
    // Only the frame is closed here; lever_ was added to it and the test never deletes it itself.
    void TearDown() override { frame_->close(); }

    // A press and release at a pixel row of the control.
    void clickRow(CCoord row, int32_t buttons = kLButton)
    {
        // Column 357 lies inside the lever's 330..385; the release carries no buttons.
        CPoint p(357, kLeverRect.top + row);
        frame_->platformOnMouseDown(p, buttons);
        frame_->platformOnMouseUp(p, 0);
    }

    Owned<CBitmap> strip_;
    CFrame* frame_ = nullptr;
    ZylVerticalSwitch* lever_ = nullptr;
    RecordingListener listener_;
};

TEST_F(LeverTest, TakesItsGeometryFromTheStrip)
{
    EXPECT_EQ(lever_->getNumSubPixmaps(), kLeverFrames);
    EXPECT_EQ(lever_->getHeightOfOneImage(), kLeverHeight);
    EXPECT_FLOAT_EQ(lever_->getDefaultValue(), 0.0f);
    EXPECT_TRUE(lever_->wantsFocus());
    // Without a strip the lever has no frames.
    ZylVerticalSwitch bare(kLeverRect, nullptr, 2, nullptr, kDragTop, kDragBottom);
    EXPECT_EQ(bare.getNumSubPixmaps(), 0);
    for (const char* name : {"ZylVerticalSwitch", "CControl", "CView", "CBaseObject"})
        EXPECT_TRUE(lever_->isTypeOf(name)) << name;
    for (const char* name : std::initializer_list<const char*>{"ZylMarker", "CKnob", nullptr})
        EXPECT_FALSE(lever_->isTypeOf(name)) << (name ? name : "null");
    Owned<CBaseObject> copy(lever_->newCopy());
    auto* leverCopy = dynamic_cast<ZylVerticalSwitch*>(copy.get());
    ASSERT_NE(leverCopy, nullptr);
    EXPECT_EQ(leverCopy->getNumSubPixmaps(), kLeverFrames);
    EXPECT_FLOAT_EQ(leverCopy->getWheelStep(), 0.15f);
    EXPECT_FLOAT_EQ(leverCopy->getDragBottom(), kDragBottom);
}

TEST_F(LeverTest, DrawsTopFrameForTremoloAndBottomFrameForChorale)
{
    // The frame follows 64 times (1 - value), rounded: 0.74 gives 16.64, drawn as frame 17; the
    // rendered image must show that same strip frame.
    const struct
    {
        float value;
        int frame;
    } cases[] = {
        {1.0f, 0},
        {0.0f, 64},
        {0.5f, 32},
        {63.0f / 64, 1},
        {1.0f / 64, 63},
        {0.74f, 17},
        // Host values outside the range, or not a number, stay on the strip.
        {1.5f, 0},
        {-1.0f, 64},
        {kNaN, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        lever_->setValue(c.value);
        EXPECT_EQ(lever_->frameIndex(), c.frame);
        auto image = render(*lever_);
        EXPECT_EQ(shownFrame(*image, kLeverRect, *strip_, kLeverHeight), c.frame);
        EXPECT_FALSE(lever_->isDirty());
    }
}

TEST_F(LeverTest, DragFollowsTheArcInStepsOfOneFrame)
{
    // Rows relative to the control; values from the arc: the knob's height is
    // sin of its angle, +-40 degrees over rows 38..152, 65 frames.
    const struct
    {
        CCoord row;
        float value;
    } cases[] = {
        {0, 1.0f},         {38, 1.0f},  {60, 51.0f / 64}, {95, 0.5f},
        {120, 19.0f / 64}, {152, 0.0f}, {185, 0.0f},
    };
    // Row 95, midway between 38 and 152, gives 0.5; rows above 38 hold 1 and below 152 hold 0.
    // Each click starts from 0.25 and must report exactly one value inside one begin and end pair.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.row);
        lever_->setValue(0.25f);
        render(*lever_);
        listener_.clear();
        clickRow(c.row);
        EXPECT_FLOAT_EQ(lever_->getValue(), c.value);
        ASSERT_EQ(listener_.heard.size(), 1u);
        EXPECT_FLOAT_EQ(listener_.heard[0].value, c.value);
        EXPECT_EQ(listener_.begins, 1);
        EXPECT_EQ(listener_.ends, 1);
    }
}

TEST_F(LeverTest, DragOutsideTheControlClampsToTheEnds)
{
    CPoint p(357, kLeverRect.top + 95);
    frame_->platformOnMouseDown(p, kLButton);
    CPoint above(357, kLeverRect.top - 200);
    frame_->platformOnMouseMoved(above, kLButton);
    EXPECT_FLOAT_EQ(lever_->getValue(), 1.0f);
    CPoint below(357, kLeverRect.bottom + 200);
    frame_->platformOnMouseMoved(below, kLButton);
    EXPECT_FLOAT_EQ(lever_->getValue(), 0.0f);
    frame_->platformOnMouseUp(below, 0);
    // The press itself reports 0.5 before the moves report the clamped ends.
    EXPECT_EQ(listener_.values(), (std::vector<float>{0.5f, 1.0f, 0.0f}));
}

TEST_F(LeverTest, ControlClickSetsChoraleButDoubleClickIsAPlainClick)
{
    lever_->setValue(1.0f);
    render(*lever_);
    // With Control held the press sets 0, though a plain click at row 20, above the arc, would
    // give 1, and reports that single value.
    clickRow(20, kLButton | kControl);
    EXPECT_FLOAT_EQ(lever_->getValue(), 0.0f);
    EXPECT_EQ(listener_.values(), std::vector<float>{0.0f});

    // A double click at row 95 acts like a plain click there.
    clickRow(95, kLButton | kDoubleClick);
    EXPECT_FLOAT_EQ(lever_->getValue(), 0.5f);

    listener_.clear();
    CPoint p(357, kLeverRect.top + 95);
    // The right button is refused without reaching the listener.
    EXPECT_EQ(lever_->onMouseDown(p, kRButton), kMouseEventNotHandled);
    EXPECT_TRUE(listener_.heard.empty());
}

TEST_F(LeverTest, ArrowKeysStepTheValueOneFrame)
{
    // Result 1 means the key was taken and one value reported; -1 means it was refused and the
    // value kept. Up lowers and down raises by 1/64; 0.505 is first taken to its nearest frame,
    // 32/64, then stepped to 31/64. Shift with an arrow and the side arrows are refused.
    const struct
    {
        float start;
        unsigned char key;
        unsigned char modifier;
        int32_t result;
        float value;
    } cases[] = {
        {1.0f, VKEY_UP, 0, 1, 63.0f / 64}, // up lowers the value: the lever moves down
        {1.0f, VKEY_DOWN, 0, -1, 1.0f},    // already at the top value
        {0.0f, VKEY_DOWN, 0, 1, 1.0f / 64},
        {0.0f, VKEY_UP, 0, -1, 0.0f},
        {0.5f, VKEY_DOWN, 0, 1, 33.0f / 64},
        {0.505f, VKEY_UP, 0, 1, 31.0f / 64}, // from the nearest position
        {0.5f, VKEY_UP, MODIFIER_SHIFT, -1, 0.5f},
        {0.5f, VKEY_LEFT, 0, -1, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " key " << int(c.key));
        lever_->setValue(c.start);
        render(*lever_);
        listener_.clear();
        VstKeyCode key{0, c.key, c.modifier};
        EXPECT_EQ(lever_->onKeyDown(key), c.result);
        EXPECT_FLOAT_EQ(lever_->getValue(), c.value);
        EXPECT_EQ(listener_.heard.size(), c.result == 1 ? 1u : 0u);
    }
}

TEST_F(LeverTest, WheelUpRaisesTheLever)
{
    // A distance of 1 moves by the 0.15 step, and Shift scales it by 0.1 to 0.015; fractions scale
    // it too, so 0.05 gives 0.0075. A distance of -4 moves only one step down, to 0.35, and 0.9
    // plus a step stops at 1.
    const struct
    {
        float start;
        float distance;
        int32_t buttons;
        float value;
    } cases[] = {
        {0.5f, 1.0f, 0, 0.65f}, {0.5f, -4.0f, 0, 0.35f},   {0.5f, 1.0f, kShift, 0.515f},
        {0.9f, 1.0f, 0, 1.0f},  {0.5f, 0.05f, 0, 0.5075f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        lever_->setValue(c.start);
        render(*lever_);
        listener_.clear();
        // (357, 240) lies inside the lever, so the frame passes it the wheel and reports it
        // handled.
        EXPECT_TRUE(frame_->platformOnWheel(CPoint(357, 240), c.distance, c.buttons));
        EXPECT_NEAR(lever_->getValue(), c.value, 1e-6);
        EXPECT_EQ(listener_.heard.size(), 1u);
    }
}

TEST_F(LeverTest, SizeToFitTakesOneStripFrame)
{
    // Without a strip there is nothing to fit, so sizeToFit refuses.
    ZylVerticalSwitch bare(CRect(10, 20, 30, 40), nullptr, 2, nullptr, kDragTop, kDragBottom);
    EXPECT_FALSE(bare.sizeToFit());
    lever_->setViewSize(CRect(330, 149, 340, 160));
    // The lever takes the size of one strip frame from its top-left corner at (330, 149): 55 px
    // wide and 186 high, giving 385 and 335; the mouseable area follows.
    EXPECT_TRUE(lever_->sizeToFit());
    EXPECT_EQ(lever_->getViewSize(), CRect(330, 149, 385, 335));
    EXPECT_EQ(lever_->getMouseableArea(), CRect(330, 149, 385, 335));
}

} // namespace
