// The frame's dispatch, modal view ownership, update region and drawing.

#include "GuiTestSupport.h"
#include "gui/CKickButton.h"
#include "gui/CMovieBitmap.h"
#include "gui/COnOffButton.h"
#include "gui/CSplashScreen.h"

#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

using namespace guitest;
using testing::ElementsAre;

namespace
{
// A view that logs what reaches it and answers as configured.
struct ProbeView : CView
{
    std::vector<std::string>* log;
    std::string name;
    CMouseEventResult downResult;
    // Counts live probes across all tests; a test snapshots it and compares later to show that the
    // frame deleted its views, and deleted each one only once.
    static inline int alive = 0;

    ProbeView(const CRect& r, std::vector<std::string>* l, std::string n,
              CMouseEventResult down = kMouseEventHandled)
        : CView(r), log(l), name(std::move(n)), downResult(down)
    {
        ++alive;
    }
    ~ProbeView() override { --alive; }
    // Returns the configured result, so a probe built with kMouseEventNotHandled lets the frame
    // pass the press on to the next view underneath.
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override
    {
        log->push_back(name + " down");
        return downResult;
    }
    CMouseEventResult onMouseUp(CPoint&, const CButtonState&) override
    {
        log->push_back(name + " up");
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState&) override
    {
        // The x coordinate is truncated to an int, so a move to (120, 10) logs "a moved 120".
        log->push_back(name + " moved " + std::to_string(static_cast<int>(where.x)));
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseEntered(CPoint&, const CButtonState&) override
    {
        log->push_back(name + " entered");
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseExited(CPoint&, const CButtonState&) override
    {
        log->push_back(name + " exited");
        return kMouseEventHandled;
    }
};

class FrameDispatch : public testing::Test
{
  protected:
    std::vector<std::string> log_;
    // The frame is 200 x 100 with no parent window and no editor. A test that closes the frame
    // itself sets this to nullptr, so the destructor does not close it a second time.
    CFrame* frame_ = new CFrame(CRect(0, 0, 200, 100), nullptr, nullptr);
    ~FrameDispatch() override
    {
        if (frame_) frame_->close();
    }
    // These helpers call the frame's platform entry points directly, with a button-state bitmask
    // such as kLButton, or 0 for a plain hover move.
    void press(CPoint p, int32_t b) { frame_->platformOnMouseDown(p, b); }
    void move(CPoint p, int32_t b) { frame_->platformOnMouseMoved(p, b); }
    void release(CPoint p, int32_t b) { frame_->platformOnMouseUp(p, b); }
};

// The view added later lies on top. At (60, 10) both probes overlap: "above" declines, so "below"
// is asked next. At (120, 10) only "above" covers the point, so it alone logs.
TEST_F(FrameDispatch, UnhandledPressFallsToTheViewBelow)
{
    frame_->addView(new ProbeView(CRect(0, 0, 100, 100), &log_, "below"));
    frame_->addView(new ProbeView(CRect(50, 0, 150, 100), &log_, "above", kMouseEventNotHandled));
    press(CPoint(60, 10), kLButton);
    press(CPoint(120, 10), kLButton);
    EXPECT_THAT(log_, ElementsAre("above down", "below down", "above down"));
}

TEST_F(FrameDispatch, PressedViewGetsMovesAndReleaseEvenOutsideIt)
{
    frame_->addView(new ProbeView(CRect(0, 0, 50, 50), &log_, "a"));
    frame_->addView(new ProbeView(CRect(100, 0, 150, 50), &log_, "b"));
    // The press captures "a". Clearing the log drops "a down" and any hover entry, so only what
    // follows is checked.
    press(CPoint(10, 10), kLButton);
    log_.clear();
    move(CPoint(120, 10), kLButton);
    release(CPoint(120, 10), kLButton);
    // After the release the hover moves to what is under the pointer.
    EXPECT_THAT(log_, ElementsAre("a moved 120", "a up", "b entered"));
}

// Because the press answer asks for no further events, the release is not delivered to "a" as an
// up. Only the hover that follows the release reaches it.
TEST_F(FrameDispatch, PressNotNeedingUpEventsIsNotCaptured)
{
    frame_->addView(new ProbeView(CRect(0, 0, 50, 50), &log_, "a",
                                  kMouseDownEventHandledButDontNeedMovedOrUpEvents));
    press(CPoint(10, 10), kLButton);
    release(CPoint(10, 10), kLButton);
    EXPECT_THAT(log_, ElementsAre("a down", "a entered"));
}

// Trace: (10,10) enters a and moves; (20,10) moves; (70,10) exits a, enters b and moves; (190,90)
// is over no view, so b exits. The final exited call then has no hovered view to report.
TEST_F(FrameDispatch, HoverEntersAndExitsAsThePointerCrosses)
{
    frame_->addView(new ProbeView(CRect(0, 0, 50, 50), &log_, "a"));
    frame_->addView(new ProbeView(CRect(60, 0, 110, 50), &log_, "b"));
    move(CPoint(10, 10), 0);
    move(CPoint(20, 10), 0);
    move(CPoint(70, 10), 0);
    move(CPoint(190, 90), 0);
    CPoint outside(190, 90);
    frame_->platformOnMouseExited(outside, 0);
    EXPECT_THAT(log_, ElementsAre("a entered", "a moved 10", "a moved 20", "a exited", "b entered",
                                  "b moved 70", "b exited"));
}

// A listener that removes the control from the frame inside valueChanged,
// as a host closing the editor from a dialog would.
struct RemovingListener : CControlListener
{
    // This is the frame the control is removed from. The test must set it before any press.
    CFrame* frame;
    int calls = 0;
    void valueChanged(CControl* control) override
    {
        ++calls;
        frame->removeView(control);
    }
};

TEST_F(FrameDispatch, ControlRemovedDuringItsOwnListenerCallIsNotTouchedAfterwards)
{
    RemovingListener listener;
    listener.frame = frame_;
    // The on/off button reports on press. The kick button reports on release, so the test sends a
    // release only to the second one.
    frame_->addView(new COnOffButton(CRect(0, 0, 50, 50), &listener, 1, nullptr));
    frame_->addView(new CKickButton(CRect(60, 0, 110, 50), &listener, 2, 25, nullptr));
    press(CPoint(10, 10), kLButton); // toggles, listener removes it mid-handler
    press(CPoint(70, 10), kLButton);
    release(CPoint(70, 10), kLButton); // reports, listener removes it
    // Both controls are gone and each reported once, so no control was called back after its
    // removal.
    EXPECT_EQ(frame_->getNbViews(), 0);
    EXPECT_EQ(listener.calls, 2);
    // Under AddressSanitizer a use after free would have stopped the test.
}

TEST_F(FrameDispatch, ModalViewTakesTheMouseAndIsReleasedAfterTheDispatchThatClearsIt)
{
    frame_->addView(new ProbeView(CRect(0, 0, 200, 100), &log_, "panel"));
    CBitmap* picture = makeStrip(100, 60, 1);
    auto* zone =
        new CSplashScreen(CRect(10, 10, 60, 30), nullptr, 147, picture, CRect(0, 0, 100, 60));
    frame_->addView(zone);
    const int alive = ProbeView::alive;

    // The right button leaves the splash zone closed; only the left button shows its picture, and
    // that sets the zone's value to 1.
    press(CPoint(20, 20), kRButton); // right click: nothing
    EXPECT_EQ(frame_->getModalView(), nullptr);
    press(CPoint(20, 20), kLButton);
    ASSERT_NE(frame_->getModalView(), nullptr);
    EXPECT_FLOAT_EQ(zone->getValue(), 1.0f);

    log_.clear();
    // While a modal view is shown, a press outside it reaches no view below, not even the
    // full-size panel.
    press(CPoint(150, 80), kLButton); // outside the picture: the panel is blocked
    EXPECT_TRUE(log_.empty());
    // Point (50, 50) lies inside the shown picture. The press hides it, clears the modal view and
    // resets the value to 0, and the next press reaches the panel again.
    press(CPoint(50, 50), kLButton); // on the picture: it hides itself
    EXPECT_EQ(frame_->getModalView(), nullptr);
    EXPECT_FLOAT_EQ(zone->getValue(), 0.0f);
    press(CPoint(150, 80), kLButton);
    EXPECT_THAT(log_, ElementsAre("panel down"));
    EXPECT_EQ(ProbeView::alive, alive);
    // The count is 2 after hiding: the test's own reference plus the zone's. Closing the frame
    // then frees the zone, leaving only the test's reference.
    EXPECT_EQ(picture->getNbReference(), 2); // the test's and the zone's: the picture view let go
    frame_->close();
    frame_ = nullptr;
    EXPECT_EQ(picture->getNbReference(), 1);
    picture->forget();
}

TEST_F(FrameDispatch, ClosingWhileAModalViewShowsReleasesItExactlyOnce)
{
    const int alive = ProbeView::alive;
    // The frame takes ownership of the modal view. Closing must delete it, which brings the count
    // of live probes back to its earlier value, and only once.
    frame_->setModalView(new ProbeView(CRect(0, 0, 100, 100), &log_, "modal"));
    EXPECT_EQ(ProbeView::alive, alive + 1);
    frame_->close();
    frame_ = nullptr;
    EXPECT_EQ(ProbeView::alive, alive);
}

TEST_F(FrameDispatch, UpdateRegionMergesTouchingAreasAndKeepsDistantOnesApart)
{
    // The rectangle is clipped to the frame's 200 x 100 bounds. Taking the region empties it, so a
    // second take finds nothing.
    frame_->invalidRect(CRect(0, 0, 1000, 1000));
    EXPECT_THAT(frame_->takeUpdateRegion(),
                ElementsAre(CRect(0, 0, 200, 100))); // bounded to the frame
    EXPECT_TRUE(frame_->takeUpdateRegion().empty());

    frame_->invalidRect(CRect(0, 0, 10, 10));
    // This shares the edge x = 10 with the first rectangle, so the two join into (0,0,20,10).
    // (5,5,8,8) falls inside that and adds nothing, while (100,50,110,60) touches neither and
    // stays separate.
    frame_->invalidRect(CRect(10, 0, 20, 10));
    frame_->invalidRect(CRect(100, 50, 110, 60));
    frame_->invalidRect(CRect(5, 5, 8, 8));
    EXPECT_THAT(frame_->takeUpdateRegion(),
                ElementsAre(CRect(0, 0, 20, 10), CRect(100, 50, 110, 60)));
}

TEST_F(FrameDispatch, DirtyControlsJoinTheUpdateRegionUntilDrawn)
{
    CBitmap* strip = makeStrip(20, 10, 2);
    auto* movie = new CMovieBitmap(CRect(30, 30, 50, 40), nullptr, 9, strip);
    // Adding the view puts its rectangle in the update region. The first drain draws frame 0 for
    // the default value.
    frame_->addView(movie);
    COffscreenContext image(nullptr, 200, 100);
    for (const CRect& r : frame_->takeUpdateRegion())
        frame_->drawRect(&image, r);
    EXPECT_TRUE(frame_->takeUpdateRegion().empty());
    EXPECT_EQ(frameOfColour(image.getPixel(35, 35)), 0);

    movie->setValue(1.0f); // as a parameter change would
    EXPECT_THAT(frame_->takeUpdateRegion(), ElementsAre(CRect(30, 30, 50, 40)));
    frame_->drawRect(&image, CRect(30, 30, 50, 40));
    EXPECT_EQ(frameOfColour(image.getPixel(35, 35)), 1);
    // Setting an unchanged value does not dirty the view.
    movie->setValue(1.0f); // same value: nothing to draw
    EXPECT_TRUE(frame_->takeUpdateRegion().empty());
    strip->forget();
}

TEST_F(FrameDispatch, ValuesSetFromAnotherThreadShowAtTheNextPaint)
{
    CBitmap* strip = makeStrip(20, 10, 101);
    auto* movie = new CMovieBitmap(CRect(0, 0, 20, 10), nullptr, 9, strip);
    frame_->addView(movie);
    COffscreenContext image(nullptr, 200, 100);
    std::atomic<bool> done{false};
    std::thread writer(
        [&]
        {
            // The values cycle through 0.00 to 1.00 in steps of 0.01, so each one maps to one of
            // the 101 frames.
            for (int i = 0; i <= 20000; ++i)
                movie->setValue(static_cast<float>(i % 101) / 100.0f);
            movie->setValue(0.37f);
            done = true;
        });
    // Every draw shows some whole frame of the strip, never a mixture.
    while (!done)
    {
        for (const CRect& r : frame_->takeUpdateRegion())
            frame_->drawRect(&image, r);
        // A result of -1 would mean the pixel matches no single strip frame.
        EXPECT_GE(frameOfColour(image.getPixel(5, 5)), 0);
    }
    writer.join();
    for (const CRect& r : frame_->takeUpdateRegion())
        frame_->drawRect(&image, r);
    // The last value, 0.37, selects frame 37 of the 101 frames; this draw happens after join, so
    // the writer has finished.
    EXPECT_EQ(frameOfColour(image.getPixel(5, 5)), 37);
    EXPECT_TRUE(frame_->takeUpdateRegion().empty());
    strip->forget();
}

TEST_F(FrameDispatch, FrameDrawsItsBackgroundUnderTheViews)
{
    // A one-frame strip serves as a background filled entirely with frame colour 0.
    CBitmap* panel = makeStrip(200, 100, 1); // frame colour 0 everywhere
    frame_->setBackground(panel);
    CBitmap* strip = makeStrip(20, 10, 3);
    auto* movie = new CMovieBitmap(CRect(50, 50, 70, 60), nullptr, 1, strip);
    // Value 1 on a three-frame strip selects its last frame, frame 2, which is checked at (55,
    // 55).
    movie->setValue(1.0f);
    frame_->addView(movie);
    COffscreenContext image(nullptr, 200, 100);
    frame_->drawRect(&image, CRect(0, 0, 200, 100));
    EXPECT_EQ(frameOfColour(image.getPixel(10, 10)), 0);
    EXPECT_EQ(frameOfColour(image.getPixel(55, 55)), 2);
    // An update rectangle limits the drawing to it.
    COffscreenContext partial(nullptr, 200, 100);
    frame_->drawRect(&partial, CRect(0, 0, 20, 20));
    // A pixel outside the 20 x 20 update rectangle stays untouched, so its alpha remains 0.
    EXPECT_EQ(partial.getPixel(100, 80).alpha, 0);
    panel->forget();
    strip->forget();
}
} // namespace
