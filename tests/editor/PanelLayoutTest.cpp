// The main panel after open: every control in build order with its class,
// rectangle, bitmap, tag and the value it starts from.

#include "RotaryEditorTestSupport.h"

#include "editor/CAbout.h"
#include "editor/CAnimKnob3.h"
#include "editor/CClickKickButton.h"
#include "editor/CTorvelParamDisplay.h"
#include "editor/ZylMarker.h"
#include "editor/ZylOnOffButton.h"
#include "editor/ZylVerticalSwitch.h"
#include "editor/presetbar/CPSRockerSwitch.h"
#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "gui/CMovieBitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

namespace
{

using editortest::FakeEffect;

// One expected view. type is compared with typeid for the exact class, bitmap is the background's
// resource id, and tag is the control tag.
struct Row
{
    const std::type_info* type;
    CRect rect;
    int bitmap;
    int32_t tag;
};

// A knob and the display under it (4 px left, 49 px down, 52 x 11).
void knob(std::vector<Row>& rows, int32_t tag, CCoord left, CCoord top)
{
    rows.push_back({&typeid(CAnimKnob3), {left, top, left + 44, top + 44}, 2002, tag});
    // The display shares the knob's tag, which is how valueDisplay finds it.
    rows.push_back(
        {&typeid(CTorvelParamDisplay), {left - 4, top + 49, left + 48, top + 60}, 4000, tag});
}

std::vector<Row> expectedPanel()
{
    std::vector<Row> rows;
    // Four rows of knobs, at tops 53, 202, 303 and 445. Rows are checked by view index, so the
    // order here must match the build order.
    for (auto [tag, left] :
         {std::pair{17, 20}, {18, 65}, {19, 134}, {20, 179}, {21, 248}, {22, 293}, {23, 338}})
        knob(rows, tag, left, 53);
    rows.push_back({&typeid(ZylOnOffButton), {359, 347, 385, 383}, 2003, 4});
    rows.push_back({&typeid(CClickKickButton), {330, 348, 357, 384}, 2004, 3});
    rows.push_back({&typeid(ZylVerticalSwitch), {330, 149, 385, 335}, 2005, 2});
    for (auto [tag, left] : {std::pair{5, 16}, {6, 74}, {7, 119}, {8, 164}, {9, 209}, {10, 269}})
        knob(rows, tag, left, 202);
    // A second display for tag 10, directly under its first display (251..262).
    // DisplaysShowTheirParameterText reads the two as the upper and lower setup texts.
    rows.push_back({&typeid(CTorvelParamDisplay), {265, 262, 317, 273}, 4000, 10});
    for (auto [tag, left] :
         {std::pair{11, 20}, {12, 65}, {13, 110}, {14, 178}, {15, 222}, {16, 268}})
        knob(rows, tag, left, 303);
    for (auto [tag, left] :
         {std::pair{24, 20}, {25, 65}, {26, 134}, {27, 179}, {28, 248}, {29, 293}, {30, 338}})
        knob(rows, tag, left, 445);
    // Tags from 36 upward are not host parameters, so these views are expected to start at 0.
    rows.push_back({&typeid(ZylMarker), {91, 12, 389, 24}, 2008, 142});
    rows.push_back({&typeid(ZylMarker), {91, 404, 389, 416}, 2013, 143});
    rows.push_back({&typeid(CAbout), {12, 156, 187, 178}, 3999, 147});
    rows.push_back({&typeid(CPSRockerSwitch), {38, 536, 69, 550}, 19997, 148});
    rows.push_back({&typeid(CMovieBitmap), {6, 536, 36, 550}, 4005, 35});
    rows.push_back({&typeid(ZylOnOffButton), {340, 536, 398, 550}, 4001, 0});
    rows.push_back({&typeid(ZylOnOffButton), {195, 536, 335, 550}, 4002, 1});
    rows.push_back({&typeid(CMovieBitmap), {129, 536, 185, 550}, 4003, 145});
    rows.push_back({&typeid(CMovieBitmap), {68, 536, 130, 550}, 4004, 144});
    return rows;
}

// A distinct value per host parameter, none of them a default.
float presetValue(int32_t tag)
{
    // Gives 0.03 for tag 0 and 0.905 for tag 35, so every parameter value lies strictly inside
    // 0..1.
    return 0.03f + 0.025f * static_cast<float>(tag);
}

class PanelLayout : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Sets all 36 parameters before opening, so the controls must take their values at build
        // time.
        for (VstInt32 i = 0; i < 36; ++i)
            effect_->setParameter(i, presetValue(i));
        ASSERT_TRUE(editor_->openHeadless());
    }

    std::unique_ptr<FakeEffect> effect_ = std::make_unique<FakeEffect>();
    // Depends on effect_ being declared first, so that it exists when this initializer runs.
    RotaryEditor* editor_ = effect_->rotaryEditor;
};

TEST_F(PanelLayout, EveryControlInBuildOrderWithItsClassPlaceBitmapTagAndValue)
{
    const std::vector<Row> rows = expectedPanel();
    CFrame* frame = editor_->getFrame();
    ASSERT_NE(frame, nullptr);
    // The panel first; the preset bar's 14 controls follow it (PresetBarTest).
    constexpr int32_t kPresetBarControls = 14;
    // The panel rows come first and the preset bar views come after them, so indexes
    // 0..rows.size()-1 are the panel.
    ASSERT_EQ(frame->getNbViews(), static_cast<int32_t>(rows.size()) + kPresetBarControls);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const Row& row = rows[i];
        SCOPED_TRACE(testing::Message() << "view " << i << " tag " << row.tag);
        CView* view = frame->getView(static_cast<int32_t>(i));
        ASSERT_NE(view, nullptr);
        // An exact type match: a subclass of the expected class would fail.
        EXPECT_EQ(typeid(*view), *row.type);
        const CRect& r = view->getViewSize();
        EXPECT_EQ(r.left, row.rect.left);
        EXPECT_EQ(r.top, row.rect.top);
        EXPECT_EQ(r.right, row.rect.right);
        EXPECT_EQ(r.bottom, row.rect.bottom);
        ASSERT_NE(view->getBackground(), nullptr);
        EXPECT_EQ(view->getBackground()->getResourceId(), row.bitmap);
        EXPECT_TRUE(view->getBackground()->isLoaded());
        auto* control = dynamic_cast<CControl*>(view);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->getTag(), row.tag);
        EXPECT_EQ(control->getListener(), editor_);
        // Parameter tags expect the value set in SetUp; all others expect 0.
        const float expected = row.tag < 36 ? presetValue(row.tag) : 0.0f;
        EXPECT_FLOAT_EQ(control->getValue(), expected);
    }
}

TEST_F(PanelLayout, KnobsCarryTheirTuning)
{
    struct Tuning
    {
        int32_t tag;
        float reset, dragScale, wheelStep;
        int32_t steps;
        float start, end;
    };
    // steps 0 with range 0..1 marks a continuous knob. Tags 10, 12 and 14 snap to 6, 3 and 5 steps
    // within their start and end range.
    const Tuning table[] = {
        {17, 0.1f, 0.4f, 0.01f, 0, 0, 1},
        {18, 0.6f, 0.4f, 0.01f, 0, 0, 1},
        {19, 0.349485f, 0.25f, 0.05f, 0, 0, 1},
        {20, 0.349485f, 0.25f, 0.05f, 0, 0, 1},
        {21, 0.5f, 0.25f, 0.05f, 0, 0, 1},
        {22, 0.0f, 0.25f, 0.05f, 0, 0, 1},
        {23, 0.5f, 0.25f, 0.05f, 0, 0, 1},
        {5, 0.5f, 0.25f, 0.05f, 0, 0, 1},
        {6, 0.5f, 0.25f, 0.05f, 0, 0, 1},
        {7, 0.5f, 0.25f, 0.05f, 0, 0, 1},
        {8, 0.5f, 0.25f, 0.05f, 0, 0, 1},
        {9, 0.5f, 0.25f, 0.05f, 0, 0, 1},
        {10, 0.25f, 0.18f, 0.1f, 6, 0.2f, 0.7f},
        {11, 0.5f, 0.25f, 0.05f, 0, 0, 1},
        {12, 0.5f, 0.125f, 0.333334f, 3, 0.4f, 0.6f},
        {13, 0.5f, 0.25f, 0.05f, 0, 0, 1},
        {14, 0.5f, 0.25f, 0.2f, 5, 0.3f, 0.7f},
        {15, 0.5f, 0.25f, 0.05f, 0, 0, 1},
        {16, 0.5f, 0.25f, 0.05f, 0, 0, 1},
        {24, 0.1f, 0.4f, 0.01f, 0, 0, 1},
        {25, 0.6f, 0.4f, 0.01f, 0, 0, 1},
        {26, 0.650514f, 0.25f, 0.05f, 0, 0, 1},
        {27, 0.650514f, 0.25f, 0.05f, 0, 0, 1},
        {28, 0.5f, 0.25f, 0.05f, 0, 0, 1},
        {29, 1.0f, 0.25f, 0.05f, 0, 0, 1},
        {30, 0.5f, 0.25f, 0.05f, 0, 0, 1},
    };
    for (const Tuning& t : table)
    {
        SCOPED_TRACE(t.tag);
        auto* knob = dynamic_cast<CAnimKnob3*>(editor_->panelControl(t.tag));
        ASSERT_NE(knob, nullptr);
        EXPECT_FLOAT_EQ(knob->getDefaultValue(), t.reset);
        EXPECT_FLOAT_EQ(knob->getDragScale(), t.dragScale);
        EXPECT_FLOAT_EQ(knob->getWheelStep(), t.wheelStep);
        EXPECT_FLOAT_EQ(knob->getWheelFineFactor(), 0.2f);
        EXPECT_EQ(knob->getStepCount(), t.steps);
        EXPECT_FLOAT_EQ(knob->getStepRangeStart(), t.start);
        EXPECT_FLOAT_EQ(knob->getStepRangeEnd(), t.end);
    }
    // The lever's drag range in pixels and its wheel settings.
    auto* lever = dynamic_cast<ZylVerticalSwitch*>(editor_->panelControl(2));
    ASSERT_NE(lever, nullptr);
    EXPECT_FLOAT_EQ(lever->getDragTop(), 38.0f);
    EXPECT_FLOAT_EQ(lever->getDragBottom(), 152.0f);
    EXPECT_FLOAT_EQ(lever->getWheelStep(), 0.15f);
    EXPECT_FLOAT_EQ(lever->getWheelFineFactor(), 0.1f);
    EXPECT_FLOAT_EQ(lever->getDefaultValue(), 0.0f);
    for (int32_t tag : {142, 143})
    {
        auto* marker = dynamic_cast<ZylMarker*>(editor_->panelControl(tag));
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->getHighlightStart().x, -120);
        EXPECT_FLOAT_EQ(marker->getMarkerPhase(), 0.5f);
        EXPECT_FLOAT_EQ(marker->getMin(), 0.0f);
        EXPECT_FLOAT_EQ(marker->getMax(), 1.0f);
    }
}

TEST_F(PanelLayout, StepsAndStripFramesFollowTheValue)
{
    struct Case
    {
        int32_t tag;
        float value;
        int frame;
    };
    // Type spreads its 3 positions over strip frames 40..60; the MIDI
    // channel strip holds OFF, 1..16 and OMNI.
    const Case cases[] = {{12, 0.5f, 50}, {12, 0.0f, 40}, {12, 1.0f, 60},
                          {35, 1.0f, 17}, {35, 0.0f, 0},  {35, 1.0f / 17.0f, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tag << " at " << c.value);
        // Idle passes the changed parameter on to the controls before the frame is read.
        effect_->setParameter(c.tag, c.value);
        editor_->idle();
        CControl* control = editor_->panelControl(c.tag);
        // frameIndex is declared on each strip class, so the test dispatches on the control's
        // class. Tag 12 maps 0..1 onto frames 40..60, so 0.5 gives 50. The MIDI channel, tag 35,
        // uses value times 17, so 1/17 gives frame 1.
        if (auto* knob = dynamic_cast<CAnimKnob3*>(control))
            EXPECT_EQ(knob->frameIndex(), c.frame);
        else if (auto* movie = dynamic_cast<CMovieBitmap*>(control))
            EXPECT_EQ(movie->frameIndex(), c.frame);
        else
            ADD_FAILURE() << "no strip control";
    }
}

TEST_F(PanelLayout, DisplaysShowTheirParameterText)
{
    struct Case
    {
        int32_t tag;
        int which;
        float value;
        const char* text;
    };
    // which picks the first or second display of a tag. Tag 29 at 1.0 shows the drum low-pass "Off
    // ", tag 17 the speed and tag 12 the amp type.
    const Case cases[] = {
        {10, 0, 0.2f, "Front"},  {10, 1, 0.2f, "Side"},  {17, 0, 0.5f, "5.00 Hz"},
        {13, 0, 0.5f, "0.0 dB"}, {29, 0, 1.0f, "Off  "}, {12, 0, 1.0f, "Solid"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        effect_->setParameter(c.tag, c.value);
        editor_->idle();
        CParamDisplay* display = editor_->valueDisplay(c.tag, c.which);
        ASSERT_NE(display, nullptr);
        char text[256] = {};
        // Produces the text through the display's own value-to-string callback, the same path
        // drawing uses.
        display->valueToText(text);
        EXPECT_STREQ(text, c.text);
    }
}

} // namespace
