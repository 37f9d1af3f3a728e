/*
 * Checks that the editor's controls take and give back references on the bitmaps they draw with.
 * The test loads each bitmap it needs and keeps one extra reference of its own. It then builds a
 * frame of knobs, value displays, buttons, the lever, markers, rockers and the name field, and
 * drops the loading references. After drawing, clicking, copying the lever and closing the frame,
 * it expects each count to be back to the test's single reference, which it then releases.
 */
#include "editor/CAnimKnob3.h"
#include "editor/CClickKickButton.h"
#include "editor/CTorvelParamDisplay.h"
#include "editor/ZylMarker.h"
#include "editor/ZylOnOffButton.h"
#include "editor/ZylVerticalSwitch.h"
#include "editor/presetbar/CPSKickButton.h"
#include "editor/presetbar/CPSRockerSwitch.h"
#include "editor/presetbar/CSaveLoadButton.h"
#include "editor/presetbar/CZylTextEdit.h"

#include "ControlTestSupport.h"
#include "gui/CFrame.h"

#include <gtest/gtest.h>

#include <map>

using namespace controltest;

namespace
{

// Builds a window-less panel of every control class the way the editor
// does (load, create, release the loading reference), uses it, and tears it
// down: every bitmap must end where it started.
TEST(ControlBitmapReferences, BuildAndTearDownLeaveEveryCountWhereItStarted)
{
    // Only the bitmaps this panel uses, by their resource numbers. The std::map below keys each
    // loaded CBitmap by the same number.
    const int ids[] = {4000, 2002, 2003,  2004,  2005,  2008, 2009,
                       2010, 2013, 19997, 19993, 19990, 989};
    std::map<int, CBitmap*> bitmaps;
    for (int id : ids)
    {
        bitmaps[id] = new CBitmap(id);
        ASSERT_TRUE(bitmaps[id]->isLoaded()) << id;
        // Without this extra reference, the forget calls after the build could free a bitmap
        // before the final counts are read.
        bitmaps[id]->remember(); // the test's own reference, kept past the build
    }
    RecordingListener listener;
    CFrame* frame = new CFrame(CRect(0, 0, 401, 570), nullptr, nullptr);
    frame->setBackground(bitmaps[4000]);

    // The three knobs share bitmap 2002, and the three displays share the panel bitmap 4000 with
    // the frame background.
    for (int i = 0; i < 3; ++i)
    {
        auto* knob = new CAnimKnob3(CRect(20 + 45 * i, 53, 64 + 45 * i, 97), &listener, 17 + i, 101,
                                    44, bitmaps[2002], CPoint(), i, 0.2f, 0.7f);
        frame->addView(knob);
        auto* display =
            new CTorvelParamDisplay(CRect(16 + 45 * i, 102, 68 + 45 * i, 113), bitmaps[4000], 0);
        // The back offset equals the display's own top-left corner, the same place in the panel
        // bitmap that the display covers.
        display->setBackOffset(CPoint(16 + 45 * i, 102));
        frame->addView(display);
    }
    frame->addView(new ZylOnOffButton(CRect(359, 347, 385, 383), &listener, 4, bitmaps[2003]));
    frame->addView(
        new CClickKickButton(CRect(330, 348, 357, 384), &listener, 3, 36, bitmaps[2004]));
    auto* lever =
        new ZylVerticalSwitch(CRect(330, 149, 385, 335), &listener, 2, bitmaps[2005], 38, 152);
    frame->addView(lever);
    frame->addView(new ZylMarker(CRect(91, 12, 389, 24), &listener, 142, CPoint(-120, 0), 0.5f, 298,
                                 bitmaps[2009], bitmaps[2008]));
    frame->addView(new ZylMarker(CRect(91, 404, 389, 416), &listener, 143, CPoint(-120, 0), 0.5f,
                                 298, bitmaps[2010], bitmaps[2013]));
    frame->addView(
        new CPSRockerSwitch(CRect(38, 536, 69, 550), &listener, 148, 14, bitmaps[19997]));
    frame->addView(
        new CPSRockerSwitch(CRect(278, 554, 309, 568), &listener, 150, 14, bitmaps[19997]));
    frame->addView(
        new CSaveLoadButton(CRect(54, 554, 66, 568), &listener, 151, 14, bitmaps[19993]));
    frame->addView(new CPSKickButton(CRect(16, 556, 53, 566), &listener, 162, 10, bitmaps[19990],
                                     CPoint(), true));
    frame->addView(new CPSKickButton(CRect(384, 554, 400, 568), &listener, 168, 14, bitmaps[989],
                                     CPoint(), false));
    auto* nameField =
        new CZylTextEdit(CRect(146, 553.5, 262, 568.5), &listener, 149, "Init", bitmaps[4000]);
    nameField->setBackOffset(CPoint(146, 553.5));
    frame->addView(nameField);

    // The build gives back its loading references.
    for (int id : ids)
        bitmaps[id]->forget();
    // Only the test and the three knobs hold the strip now: 1 + 3 = 4.
    EXPECT_EQ(bitmaps[2002]->getNbReference(), 1 + 3) << "each knob holds its strip";
    // The rocker strip is shared by the two CPSRockerSwitch controls.
    EXPECT_EQ(bitmaps[19997]->getNbReference(), 1 + 2);

    // Draw everything (the markers make their offscreen images) and click a
    // few controls, then close the window.
    Owned<COffscreenContext> image(new COffscreenContext(frame, 401, 570));
    frame->platformDrawRect(image.get(), CRect(0, 0, 401, 570));
    for (CPoint p :
         {CPoint(42, 75), CPoint(357, 240), CPoint(290, 560), CPoint(60, 560), CPoint(370, 360)})
    {
        // The points land on the first knob, the lever, the second rocker, the load-bank button
        // and the stop button, so mouse handling runs with bitmaps attached.
        frame->platformOnMouseDown(p, kLButton);
        frame->platformOnMouseUp(p, 0);
    }
    // The copy is released only after close, so the final counts see releases by both the frame's
    // controls and the copy.
    Owned<CBaseObject> leverCopy(lever->newCopy());
    ASSERT_NE(leverCopy, nullptr);
    frame->close();
    leverCopy.reset();

    for (int id : ids)
    {
        // 1 is the reference from remember; forget then gives it back.
        EXPECT_EQ(bitmaps[id]->getNbReference(), 1) << id;
        bitmaps[id]->forget();
    }
}

} // namespace
