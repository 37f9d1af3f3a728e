// Bitmaps, fonts and views go back to the counts they started from after a
// window-less build and tear-down of a set of controls.

#include "GuiTestSupport.h"
#include "gui/CAnimKnob.h"
#include "gui/CKickButton.h"
#include "gui/CMovieBitmap.h"
#include "gui/COnOffButton.h"
#include "gui/COptionMenu.h"
#include "gui/CParamDisplay.h"
#include "gui/CRockerSwitch.h"
#include "gui/CSplashScreen.h"
#include "gui/CTextEdit.h"
#include "resources/EditorArtwork.h"

#include <gtest/gtest.h>

using namespace guitest;

namespace
{
TEST(ReferenceCounts, BuildAndTearDownLeaveEveryCountWhereItStarted)
{
    // The test keeps one reference of its own on each shared object so it
    // can still read the counts after the frame has gone.
    CBitmap* knobStrip = makeStrip(44, 44, 101);
    CBitmap* panel = makeStrip(401, 570, 1);
    CBitmap* buttons = makeStrip(12, 14, 3);
    const int32_t fontStart = kNormalFontSmall->getNbReference();

    for (int build = 0; build < 3; ++build)
    {
        RecordingListener listener;
        auto* frame = new CFrame(CRect(0, 0, 401, 570), nullptr, nullptr);
        frame->setBackground(panel);
        // As a panel build does: take a reference for the build, create the
        // controls (each keeps its own), add them, give the build's back.
        knobStrip->remember();
        buttons->remember();
        for (int i = 0; i < 26; ++i)
        {
            const CCoord x = 10 + 14 * i;
            frame->addView(
                new CAnimKnob(CRect(x, 50, x + 44, 94), &listener, i, 101, 44, knobStrip));
            auto* display = new CParamDisplay(CRect(x, 100, x + 52, 111), panel);
            display->setFont(kNormalFontSmall);
            frame->addView(display);
        }
        frame->addView(new CRockerSwitch(CRect(278, 554, 309, 568), &listener, 150, 14, buttons));
        frame->addView(new CKickButton(CRect(4, 554, 16, 568), &listener, 152, 14, buttons));
        frame->addView(new COnOffButton(CRect(340, 536, 398, 550), &listener, 0, buttons));
        frame->addView(new CMovieBitmap(CRect(6, 536, 36, 550), &listener, 35, buttons));
        frame->addView(new CTextEdit(CRect(146, 553, 262, 568), &listener, 149, "Init", panel));
        auto* menu = new COptionMenu(CRect(263, 554, 275, 568), &listener, 161, panel);
        menu->addEntry("One");
        frame->addView(menu);
        frame->addView(new CSplashScreen(CRect(12, 156, 187, 178), &listener, 147, panel,
                                         CRect(0, 0, 400, 533)));
        knobStrip->forget();
        buttons->forget();

        EXPECT_EQ(knobStrip->getNbReference(), 1 + 26);
        EXPECT_EQ(buttons->getNbReference(), 1 + 4);
        EXPECT_EQ(kNormalFontSmall->getNbReference(), fontStart + 26);

        // Draw once and show the splash picture, so every lazily made piece
        // exists at tear-down.
        COffscreenContext image(frame, 401, 570);
        frame->drawRect(&image, CRect(0, 0, 401, 570));
        CPoint title(50, 160);
        frame->platformOnMouseDown(title, kLButton);
        ASSERT_NE(frame->getModalView(), nullptr);

        frame->close();
        EXPECT_EQ(knobStrip->getNbReference(), 1);
        EXPECT_EQ(panel->getNbReference(), 1);
        EXPECT_EQ(buttons->getNbReference(), 1);
        EXPECT_EQ(kNormalFontSmall->getNbReference(), fontStart);
    }
    knobStrip->forget();
    panel->forget();
    buttons->forget();
}

TEST(ReferenceCounts, ReplacedBackgroundIsGivenBack)
{
    CBitmap* first = makeStrip(10, 10, 1);
    CBitmap* second = makeStrip(10, 10, 1);
    auto* view = new CView(CRect(0, 0, 10, 10));
    view->setBackground(first);
    view->setBackground(second);
    EXPECT_EQ(first->getNbReference(), 1);
    EXPECT_EQ(second->getNbReference(), 2);
    CBaseObject* copy = view->newCopy();
    EXPECT_EQ(copy, nullptr); // plain views are not copyable
    view->forget();
    EXPECT_EQ(second->getNbReference(), 1);
    first->forget();
    second->forget();
}

TEST(EmbeddedBitmaps, UnknownResourceGivesAnEmptyBitmapAndBadBytesDoNotDecode)
{
    auto* missing = new CBitmap(-12345);
    EXPECT_FALSE(missing->isLoaded());
    EXPECT_EQ(missing->getWidth(), 0);
    missing->forget();

    const unsigned char notPng[] = {0x89, 'P', 'N', 'G', 0, 1, 2};
    auto* bad = new CBitmap(notPng, sizeof notPng);
    EXPECT_FALSE(bad->isLoaded());
    bad->forget();

    // A PNG made here decodes back to its size and pixels.
    auto* source = makeStrip(7, 3, 2);
    std::vector<unsigned char> png;
    cairo_surface_write_to_png_stream(
        source->getSurface(),
        [](void* closure, const unsigned char* data, unsigned int length)
        {
            auto* out = static_cast<std::vector<unsigned char>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    auto* decoded = new CBitmap(png.data(), png.size());
    ASSERT_TRUE(decoded->isLoaded());
    EXPECT_EQ(decoded->getWidth(), 7);
    EXPECT_EQ(decoded->getHeight(), 6);
    COffscreenContext image(nullptr, 7, 6);
    decoded->draw(&image, CRect(0, 0, 7, 6));
    EXPECT_EQ(frameOfColour(image.getPixel(3, 4)), 1);
    source->forget();
    decoded->forget();
}

TEST(EmbeddedBitmaps, EveryEmbeddedResourceDecodes)
{
    for (std::size_t i = 0; i < kEmbeddedPngCount; ++i)
    {
        SCOPED_TRACE(kEmbeddedPngs[i].id);
        EXPECT_EQ(findEmbeddedPng(kEmbeddedPngs[i].id), &kEmbeddedPngs[i]);
        auto* bitmap = new CBitmap(kEmbeddedPngs[i].id);
        EXPECT_TRUE(bitmap->isLoaded());
        EXPECT_EQ(bitmap->getResourceId(), kEmbeddedPngs[i].id);
        bitmap->forget();
    }
}
} // namespace
