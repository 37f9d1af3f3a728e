// The editor's link between controls and parameters, its idle animation
// and its window lifecycle, on a frame without a native window.

#include "RotaryEditorTestSupport.h"

#include "editor/CAnimKnob3.h"
#include "gui/CFrame.h"
#include "gui/COffscreenContext.h"
#include "gui/CParamDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{

using editortest::Automated;
using editortest::FakeEffect;

// Each test gets a fresh FakeEffect, which builds its RotaryEditor in its constructor. The editor
// starts closed, so any test that looks at controls first calls openHeadless, which gives it a
// frame without a native window.
class RotaryEditorTest : public ::testing::Test
{
  protected:
    // Answers the panel control with this tag, or null while the editor is closed, as
    // ClosedEditorForgetsItsControls checks.
    CControl* control(int32_t tag) const { return editor_->panelControl(tag); }

    std::unique_ptr<FakeEffect> effect_ = std::make_unique<FakeEffect>();
    // Initialised after effect_ because it is declared after it; swapping the two declarations
    // would read rotaryEditor through a null pointer.
    RotaryEditor* editor_ = effect_->rotaryEditor;
};

TEST_F(RotaryEditorTest, ReportsThePanelSize)
{
    ERect* rect = nullptr;
    // The rectangle is available before opening; 401 by 570 is also the frame size the drawing
    // test paints into.
    ASSERT_TRUE(editor_->getRect(&rect));
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->right, 401);
    EXPECT_EQ(rect->bottom, 570);
}

TEST_F(RotaryEditorTest, AutomationWhileClosedShowsAtOpen)
{
    // Goes through the effect's door: stored in the current preset and recorded by the editor,
    // which has no controls yet.
    effect_->setParameter(17, 0.73f);
    editor_->idle(); // closed: nothing to do, nothing to crash
    // Opening seeds each control and its value display from the stored parameters, so the earlier
    // change shows without an idle.
    ASSERT_TRUE(editor_->openHeadless());
    EXPECT_FLOAT_EQ(control(17)->getValue(), 0.73f);
    EXPECT_FLOAT_EQ(editor_->valueDisplay(17)->getValue(), 0.73f);
}

TEST_F(RotaryEditorTest, ParameterChangesReachControlsAtTheNextIdle)
{
    ASSERT_TRUE(editor_->openHeadless());
    effect_->setParameter(17, 0.2f);
    effect_->setParameter(10, 0.6f);
    effect_->setParameter(0, 1.0f);
    // Recorded only: the window thread applies them.
    EXPECT_NE(control(17)->getValue(), 0.2f);
    // Idle applies the recorded changes on the window thread; parameter 10 feeds two value
    // displays, picked by the second argument.
    editor_->idle();
    EXPECT_FLOAT_EQ(control(17)->getValue(), 0.2f);
    EXPECT_FLOAT_EQ(editor_->valueDisplay(17)->getValue(), 0.2f);
    EXPECT_FLOAT_EQ(control(10)->getValue(), 0.6f);
    EXPECT_FLOAT_EQ(editor_->valueDisplay(10, 0)->getValue(), 0.6f);
    EXPECT_FLOAT_EQ(editor_->valueDisplay(10, 1)->getValue(), 0.6f);
    EXPECT_FLOAT_EQ(control(0)->getValue(), 1.0f);
}

TEST_F(RotaryEditorTest, KnobDragReachesEffectAndHostAutomation)
{
    effect_->setParameter(17, 0.5f);
    ASSERT_TRUE(editor_->openHeadless());
    CFrame* frame = editor_->getFrame();
    // HSlowSpd: a drag of 0.4 * 1000 px sweeps the range; 40 px up is 0.1.
    CPoint at(42, 75);
    // Press on the knob for tag 17, drag 40 px straight up and release; the new value reaches the
    // effect and is reported to the host through audioMasterAutomate, which the fake records.
    frame->platformOnMouseDown(at, CButtonState(kLButton));
    CPoint up(42, 35);
    frame->platformOnMouseMoved(up, CButtonState(kLButton));
    frame->platformOnMouseUp(up, CButtonState(kLButton));
    EXPECT_NEAR(effect_->getParameter(17), 0.6f, 1e-4f);
    ASSERT_FALSE(effect_->automated.empty());
    EXPECT_EQ(effect_->automated.back().index, 17);
    EXPECT_NEAR(effect_->automated.back().value, 0.6f, 1e-4f);
    // The value display is checked after an idle, where recorded changes reach the window.
    editor_->idle();
    EXPECT_NEAR(editor_->valueDisplay(17)->getValue(), 0.6f, 1e-4f);
}

TEST_F(RotaryEditorTest, SpeedButtonThrowsTheLeverFirst)
{
    ASSERT_TRUE(editor_->openHeadless());
    // Both settings of button 3 must give exactly two host callbacks, index 2 before index 3, each
    // carrying the button's value; control 2 then shows that value after an idle.
    for (float speed : {1.0f, 0.0f})
    {
        SCOPED_TRACE(speed);
        effect_->automated.clear();
        CControl* button = control(3);
        button->setValue(speed);
        // Calling valueChanged directly stands for a click, without mouse events.
        editor_->valueChanged(button);
        ASSERT_EQ(effect_->automated.size(), 2u);
        EXPECT_EQ(effect_->automated[0].index, 2);
        EXPECT_EQ(effect_->automated[0].value, speed);
        EXPECT_EQ(effect_->automated[1].index, 3);
        EXPECT_EQ(effect_->automated[1].value, speed);
        editor_->idle();
        EXPECT_EQ(control(2)->getValue(), speed);
    }
}

TEST_F(RotaryEditorTest, MidiChannelRockerStepsOnePositionAndClamps)
{
    struct Case
    {
        float from;
        float press;
        float to;
    };
    // Parameter 35 moves in steps of 1/17: from 1 a press of -1 lands on 16/17, from 0 a press of
    // +1 on 1/17, and presses past either end stay at 1 or 0.
    const float step = 1.0f / 17.0f;
    const Case cases[] = {{1.0f, 1.0f, 1.0f},
                          {1.0f, -1.0f, 16.0f * step},
                          {0.0f, -1.0f, 0.0f},
                          {0.0f, 1.0f, step},
                          {5 * step, 1.0f, 6 * step}};
    ASSERT_TRUE(editor_->openHeadless());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " by " << c.press);
        // Each case starts from a stored value, which the idle pushes into control 35 before the
        // press.
        effect_->setParameter(35, c.from);
        editor_->idle();
        CControl* rocker = control(148);
        rocker->setValue(c.press);
        editor_->valueChanged(rocker);
        // Back to rest as after a release, before the idle that shows the result in control 35.
        rocker->setValue(0.0f);
        editor_->idle();
        EXPECT_NEAR(effect_->getParameter(35), c.to, 1e-6f);
        EXPECT_NEAR(control(35)->getValue(), c.to, 1e-6f);
    }
}

TEST_F(RotaryEditorTest, IdleMovesMarkersAndIndicators)
{
    struct Case
    {
        double horn, drum;
        bool ampOnly;
        float hornShown, drumShown;
    };
    // Phases are wrapped into one turn: 1.25 shows as 0.25 and -0.25 as 0.75. With the speakers
    // bypassed both markers read 0.5 whatever the phases.
    const Case cases[] = {
        {0.25, 0.75, false, 0.25f, 0.75f},
        {1.25, -0.25, false, 0.25f, 0.75f}, // brought back into one turn
        {0.1, 0.9, true, 0.5f, 0.5f},       // amp only parks both bands
    };
    ASSERT_TRUE(editor_->openHeadless());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.horn << ", " << c.drum);
        effect_->horn = c.horn;
        effect_->drum = c.drum;
        effect_->speakersBypassed = c.ampOnly;
        // Indicators 145 and 144 copy mod and sustain unchanged at each idle.
        effect_->mod = 0.6f;
        effect_->sustain = 1.0f;
        editor_->idle();
        EXPECT_FLOAT_EQ(control(142)->getValue(), c.hornShown);
        EXPECT_FLOAT_EQ(control(143)->getValue(), c.drumShown);
        EXPECT_FLOAT_EQ(control(145)->getValue(), 0.6f);
        EXPECT_FLOAT_EQ(control(144)->getValue(), 1.0f);
    }
}

TEST_F(RotaryEditorTest, AboutPictureHoldsTheAnimationUntilClickedAway)
{
    ASSERT_TRUE(editor_->openHeadless());
    CFrame* frame = editor_->getFrame();
    CControl* about = control(147);
    // A point on the title that opens the about picture, but only for the left button.
    CPoint title(100, 167);
    auto click = [&](CPoint at, int32_t buttons)
    {
        frame->platformOnMouseDown(at, CButtonState(buttons));
        frame->platformOnMouseUp(at, CButtonState(buttons));
    };
    effect_->horn = 0.2;
    editor_->idle();

    // A right click leaves control 147 at 0 and opens no modal view.
    click(title, kRButton);
    EXPECT_EQ(about->getValue(), 0.0f);
    EXPECT_EQ(frame->getModalView(), nullptr);

    // A left click sets 147 to 1 and puts the 400 by 533 picture up as the frame's modal view.
    click(title, kLButton);
    EXPECT_EQ(about->getValue(), 1.0f);
    CView* picture = frame->getModalView();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isTypeOf("CSplashScreenMyView"));
    EXPECT_EQ(picture->getViewSize().right, 400);
    EXPECT_EQ(picture->getViewSize().bottom, 533);

    // Shown: the markers stay, parameter changes still arrive.
    effect_->horn = 0.7;
    effect_->setParameter(17, 0.9f);
    editor_->idle();
    // Marker 142 keeps the horn phase from before the picture, 0.2, while tag 17 still takes its
    // new value.
    EXPECT_FLOAT_EQ(control(142)->getValue(), 0.2f);
    EXPECT_FLOAT_EQ(control(17)->getValue(), 0.9f);

    click(CPoint(300, 300), kLButton); // anywhere on the picture
    // Closing sets 147 back to 0 and clears the modal view; the next idle brings the marker to the
    // phase set while the picture was shown.
    EXPECT_EQ(about->getValue(), 0.0f);
    EXPECT_EQ(frame->getModalView(), nullptr);
    editor_->idle();
    EXPECT_FLOAT_EQ(control(142)->getValue(), 0.7f);
}

TEST_F(RotaryEditorTest, OpeningTwiceLeavesOneFrame)
{
    ASSERT_TRUE(editor_->openHeadless());
    CFrame* first = editor_->getFrame();
    // The extra reference keeps the first frame alive through the second open; the single count
    // left afterwards is this one, so forget releases it.
    first->remember();
    ASSERT_TRUE(editor_->openHeadless());
    EXPECT_NE(editor_->getFrame(), first);
    // The first frame was closed: emptied, and only our reference is left.
    EXPECT_EQ(first->getNbViews(), 0);
    EXPECT_EQ(first->getNbReference(), 1);
    first->forget();
}

TEST_F(RotaryEditorTest, ClosedEditorForgetsItsControls)
{
    // Without a parent handle open fails and leaves no frame.
    EXPECT_FALSE(editor_->open(nullptr));
    EXPECT_EQ(editor_->getFrame(), nullptr);
    ASSERT_TRUE(editor_->openHeadless());
    editor_->close();
    EXPECT_EQ(editor_->getFrame(), nullptr);
    // After close no tag answers a control; the change made while closed still shows at the next
    // open.
    for (int32_t tag : {0, 17, 35, 142, 148})
        EXPECT_EQ(control(tag), nullptr) << tag;
    effect_->setParameter(17, 0.9f);
    editor_->idle();
    ASSERT_TRUE(editor_->openHeadless());
    EXPECT_FLOAT_EQ(control(17)->getValue(), 0.9f);
}

TEST_F(RotaryEditorTest, FrameDrawsOnlyTheUpdateAreaAndKeepsTheClip)
{
    ASSERT_TRUE(editor_->openHeadless());
    CFrame* frame = editor_->getFrame();
    // An offscreen image the size of the panel; pixels never drawn stay fully transparent.
    COffscreenContext image(nullptr, 401, 570);
    const CRect clip = image.getClipRect();
    frame->drawRect(&image, CRect(10, 10, 10, 300)); // empty: nothing at all
    frame->drawRect(&image, CRect(0, 0, 20, 20));
    image.endDraw();
    // Only the 20 by 20 area is painted: (5,5) is opaque, (10,100) lies in the empty rectangle and
    // (200,300) outside both.
    EXPECT_EQ(image.getPixel(5, 5).alpha, 255);
    EXPECT_EQ(image.getPixel(10, 100).alpha, 0);
    EXPECT_EQ(image.getPixel(200, 300).alpha, 0);
    // drawRect must hand the context back with the clip it had before.
    const CRect after = image.getClipRect();
    EXPECT_EQ(after.left, clip.left);
    EXPECT_EQ(after.top, clip.top);
    EXPECT_EQ(after.right, clip.right);
    EXPECT_EQ(after.bottom, clip.bottom);
}

TEST_F(RotaryEditorTest, EffectDestroyedWithTheWindowOpen)
{
    ASSERT_TRUE(editor_->openHeadless());
    effect_.reset(); // must close the frame; ASan reports anything left
}

// Parameter changes from another thread (MIDI, automation) while the window
// thread opens, idles and closes: nothing but recorded values may be
// touched from there.
TEST_F(RotaryEditorTest, ChangesFromAnotherThreadWhileTheWindowComesAndGoes)
{
    std::atomic<bool> stop{false};
    // Sets indices 0..35 in turn, with values 0 to 0.99, as fast as it can until stop is raised;
    // it calls the editor directly, not the effect's door.
    std::thread audio(
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
                editor_->setParameter(i % 36, static_cast<float>(i % 100) * 0.01f);
        });
    // The window thread opens, idles three times and closes, 30 times over, while the other thread
    // keeps writing.
    for (int round = 0; round < 30; ++round)
    {
        ASSERT_TRUE(editor_->openHeadless());
        for (int k = 0; k < 3; ++k)
            editor_->idle();
        editor_->close();
    }
    // Raised only after the last close, so every round overlaps the writer; the join comes before
    // the fixture destroys effect and editor.
    stop = true;
    audio.join();
}

} // namespace
