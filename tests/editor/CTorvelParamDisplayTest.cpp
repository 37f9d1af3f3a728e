/*
 * Checks the value display's fixed look and how it draws. Each draw repaints the panel art under
 * its rectangle, then calls the value-to-string callback with the current value and draws whatever
 * text the callback wrote. The callback records each call in a CallbackLog passed as user data.
 * pixelsOverArt compares the rendered rectangle with the panel bitmap at the same coordinates, so
 * any difference means text is visible.
 */
#include "editor/CTorvelParamDisplay.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace controltest;

namespace
{
constexpr int kPanel = 4000;
// Frame coordinates of the display. setBackOffset with its top-left makes the background come from
// the same place in the panel art, which is what pixelsOverArt compares against.
const CRect kDisplayRect(12, 251, 64, 262);

// Filled in by writeText. The test sets text before each draw to choose what the display will
// show.
struct CallbackLog
{
    int calls = 0;
    bool startedEmpty = true;
    float lastValue = -1;
    const char* text = "";
};

bool writeText(float value, char text[256], void* userData)
{
    auto* log = static_cast<CallbackLog*>(userData);
    ++log->calls;
    // Stays true only if every call found an empty buffer, so it shows that the display clears the
    // text before each callback.
    log->startedEmpty = log->startedEmpty && text[0] == '\0';
    log->lastValue = value;
    std::snprintf(text, 256, "%s", log->text);
    return false; // the display does not care
}

// Pixels of the display that differ from the panel art under it.
int pixelsOverArt(COffscreenContext& image, const CBitmap& panel)
{
    int differing = 0;
    for (int y = static_cast<int>(kDisplayRect.top); y < kDisplayRect.bottom; ++y)
        for (int x = static_cast<int>(kDisplayRect.left); x < kDisplayRect.right; ++x)
            differing += rawPixel(image.getSurface(), x, y) !=
                         (rawPixel(panel.getSurface(), x, y) | 0xff000000u);
    return differing;
}

TEST(CTorvelParamDisplay, IsSmallWhiteCentredText)
{
    Owned<CTorvelParamDisplay> display(new CTorvelParamDisplay(kDisplayRect, nullptr, 0));
    EXPECT_EQ(display->getHoriAlign(), kCenterText);
    EXPECT_EQ(display->getFont(), kNormalFontVerySmall);
    EXPECT_EQ(display->getFontColor(), (CColor{255, 255, 255, 255}));
    EXPECT_FALSE(display->getMouseEnabled());
}

TEST(CTorvelParamDisplay, EachDrawRepaintsTheArtAndAsksTheCallbackAgain)
{
    Owned<CBitmap> panel(new CBitmap(kPanel));
    ASSERT_TRUE(panel->isLoaded());
    Owned<CTorvelParamDisplay> display(new CTorvelParamDisplay(kDisplayRect, panel.get(), 0));
    display->setBackOffset(kDisplayRect.getTopLeft());
    CallbackLog log;
    display->setValueToStringProc(writeText, &log);

    display->setValue(0.25f);
    log.text = "";
    auto blank = render(*display);
    EXPECT_EQ(log.calls, 1);
    EXPECT_FLOAT_EQ(log.lastValue, 0.25f);
    EXPECT_EQ(pixelsOverArt(*blank, *panel), 0)
        << "no text: just the art at the display's own place";

    display->setValue(0.75f);
    log.text = "-12.0 dB";
    auto written = render(*display);
    EXPECT_EQ(log.calls, 2);
    EXPECT_FLOAT_EQ(log.lastValue, 0.75f);
    EXPECT_GT(pixelsOverArt(*written, *panel), 10) << "the text shows";

    // Redraws into the image that already holds "-12.0 dB", so a zero count proves the background
    // repaint covers the old text.
    log.text = "";
    written->beginDraw();
    display->drawRect(written.get(), kDisplayRect);
    written->endDraw();
    EXPECT_EQ(pixelsOverArt(*written, *panel), 0) << "an empty text leaves nothing of the old one";
    EXPECT_TRUE(log.startedEmpty);
}

} // namespace
