// Each strip-drawn control shows the frame its value asks for, and only
// frames that exist, whatever value a host sends.

#include "GuiTestSupport.h"
#include "gui/CAnimKnob.h"
#include "gui/CKickButton.h"
#include "gui/CMovieBitmap.h"
#include "gui/COnOffButton.h"
#include "gui/CRockerSwitch.h"
#include "gui/StripFrames.h"

#include <gtest/gtest.h>
#include <limits>

using namespace guitest;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(StripFrames, FrameIndexIsClampedToTheStrip)
{
    struct Row
    {
        double index;
        int frames;
        int expected;
    } rows[] = {
        {0.0, 101, 0},  {50.7, 101, 50}, {100.0, 101, 100}, {100.4, 101, 100},
        {25.0, 18, 17}, {-3.0, 18, 0},   {kNaN, 18, 0},     {kInf, 18, 17},
        {-kInf, 18, 0}, {5.0, 1, 0},     {5.0, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.index << " of " << row.frames);
        EXPECT_EQ(clampFrameIndex(row.index, row.frames), row.expected);
    }
}

// Values as a host may send them, and the frame that must show.
struct ValueFrame
{
    float value;
    int frame;
};

TEST(StripFrames, AnimKnobDrawsTheRoundedFrameOfItsValue)
{
    CBitmap* strip = makeStrip(44, 44, 101);
    auto* knob = new CAnimKnob(CRect(10, 20, 54, 64), nullptr, 7, 101, 44, strip);
    const ValueFrame rows[] = {{0.0f, 0},   {0.004f, 0}, {0.006f, 1}, {0.5f, 50}, {0.994f, 99},
                               {1.0f, 100}, {-0.5f, 0},  {1.5f, 100}, {kNaN, 0},  {kInf, 100}};
    for (const ValueFrame& row : rows)
    {
        SCOPED_TRACE(row.value);
        knob->setValue(row.value);
        EXPECT_EQ(knob->frameIndex(), row.frame);
        EXPECT_EQ(renderedFrameAt(knob, centreOf(knob)), row.frame);
        // The whole rectangle comes from that one frame: its corners too.
        EXPECT_EQ(renderedFrameAt(knob, CPoint(10, 20)), row.frame);
        EXPECT_EQ(renderedFrameAt(knob, CPoint(53, 63)), row.frame);
    }
    knob->forget();
    strip->forget();
}

TEST(StripFrames, MovieBitmapTakesItsFrameCountFromTheStripAndClamps)
{
    // 18 frames of 14 pixels, as a MIDI channel display has them.
    CBitmap* strip = makeStrip(30, 14, 18);
    auto* movie = new CMovieBitmap(CRect(6, 536, 36, 550), nullptr, 35, strip);
    EXPECT_EQ(movie->getNumSubPixmaps(), 18);
    const ValueFrame rows[] = {{0.0f, 0},  {1.0f / 17, 1}, {7.0f / 17, 7}, {1.0f, 17},
                               {1.5f, 17}, {-1.0f, 0},     {kNaN, 0}};
    for (const ValueFrame& row : rows)
    {
        SCOPED_TRACE(row.value);
        movie->setValue(row.value);
        EXPECT_EQ(movie->frameIndex(), row.frame);
        EXPECT_EQ(renderedFrameAt(movie, centreOf(movie)), row.frame);
    }
    movie->forget();
    strip->forget();
}

TEST(StripFrames, ButtonsAndRockerShowTheirStateFrames)
{
    CBitmap* twoFrames = makeStrip(26, 36, 2);
    CBitmap* threeFrames = makeStrip(31, 14, 3);
    auto* onOff = new COnOffButton(CRect(0, 0, 26, 36), nullptr, 4, twoFrames);
    auto* kick = new CKickButton(CRect(0, 0, 26, 36), nullptr, 3, 36, twoFrames);
    auto* rocker = new CRockerSwitch(CRect(0, 0, 31, 14), nullptr, 148, 14, threeFrames);

    struct Row
    {
        CControl* control;
        float value;
        int frame;
    } rows[] = {
        {onOff, 0.0f, 0},  {onOff, 1.0f, 1},  {onOff, 0.7f, 0},   {onOff, kNaN, 0},
        {kick, 0.0f, 0},   {kick, 1.0f, 1},   {rocker, -1.0f, 0}, {rocker, 0.0f, 1},
        {rocker, 1.0f, 2}, {rocker, kNaN, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.control->getTag() << " at " << row.value);
        row.control->setValue(row.value);
        EXPECT_EQ(renderedFrameAt(row.control, centreOf(row.control)), row.frame);
    }
    onOff->forget();
    kick->forget();
    rocker->forget();
    twoFrames->forget();
    threeFrames->forget();
}

TEST(StripFrames, BitmapOffsetShiftsTheFrameWindow)
{
    // A strip control placed with an offset shows the strip from that
    // offset on: one frame height down shows the next frame.
    CBitmap* strip = makeStrip(20, 10, 4);
    auto* movie = new CMovieBitmap(CRect(0, 0, 20, 10), nullptr, 1, 3, 10, strip, CPoint(0, 10));
    movie->setValue(0.0f);
    EXPECT_EQ(renderedFrameAt(movie, CPoint(5, 5)), 1);
    movie->forget();
    strip->forget();
}
} // namespace

namespace
{
TEST(Offscreen, CopyFromPlacesTheImageFromItsOffsetClippedToTheTarget)
{
    // A 3-frame strip drawn whole into an offscreen image, then copied from
    // frame 1's top into a 20 x 10 target rectangle elsewhere.
    CBitmap* strip = makeStrip(20, 10, 3);
    COffscreenContext source(nullptr, 20, 30);
    strip->draw(&source, CRect(0, 0, 20, 30));
    COffscreenContext target(nullptr, 100, 100);
    source.copyFrom(&target, CRect(50, 60, 70, 70), CPoint(0, 10));
    EXPECT_EQ(frameOfColour(target.getPixel(50, 60)), 1);
    EXPECT_EQ(frameOfColour(target.getPixel(69, 69)), 1);
    EXPECT_EQ(target.getPixel(69, 70).alpha, 0); // frame 2 stays outside
    EXPECT_EQ(target.getPixel(49, 65).alpha, 0);
    EXPECT_EQ(target.getPixel(-1, 5), kTransparentCColor);
    strip->forget();
}
} // namespace
