/*
 * Tests ZylMarker, a control that paints a groove bitmap with a highlight band whose left edge
 * follows the value and comes back to the same place after a whole turn. Each case renders the
 * control with the shared render helper, compares it pixel by pixel with groove and band composed
 * directly with cairo, and checks that drawing cleared the dirty flag. The fixture loads both
 * bitmaps and builds the marker over the horn rectangle with tag 142.
 */
#include "editor/ZylMarker.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace controltest;

namespace
{
constexpr int kTrack = 2008;
constexpr int kHighlight = 2009;
const CRect kHornMarkerRect(91, 12, 389, 24);
constexpr int kTrackWidth = 298;

class MarkerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        track_.reset(new CBitmap(kTrack));
        highlight_.reset(new CBitmap(kHighlight));
        ASSERT_TRUE(track_->isLoaded());
        ASSERT_TRUE(highlight_->isLoaded());
        marker_.reset(new ZylMarker(kHornMarkerRect, nullptr, 142, CPoint(-120, 0), 0.5f,
                                    kTrackWidth, highlight_.get(), track_.get()));
        marker_->setMax(1);
        marker_->setMin(0);
    }

    // The groove with the band at x, composed independently of the control.
    Owned<COffscreenContext> expectedImage(CCoord bandLeft)
    {
        // Paints the groove, then the band at bandLeft, into an image the groove's size; a band
        // partly or wholly outside is clipped by the image.
        Owned<COffscreenContext> image(
            new COffscreenContext(nullptr, track_->getWidth(), track_->getHeight()));
        cairo_t* cr = image->getCairo();
        cairo_set_source_surface(cr, track_->getSurface(), 0, 0);
        cairo_paint(cr);
        cairo_set_source_surface(cr, highlight_->getSurface(), bandLeft, 0);
        cairo_paint(cr);
        image->endDraw();
        return image;
    }

    Owned<CBitmap> track_;
    Owned<CBitmap> highlight_;
    Owned<ZylMarker> marker_;
};

TEST_F(MarkerTest, BandMovesOnceAcrossPerTurn)
{
    // 0.25 and 0.75 land a quarter of the 418 px travel, 104.5 px, on either side of 89, rounded
    // down to -16 and 193; a half turn puts the band at 298, past the groove; NaN draws as 0.
    const struct
    {
        float value;
        CCoord left;
    } cases[] = {
        {0.0f, 89},   // centred on the groove
        {1.0f, 89},   // a whole turn later, the same place
        {0.25f, -16}, // partly off the left end
        {0.5f, 298},  // just past the right end: nothing shows
        {0.75f, 193}, {0.1f, 47}, {std::numeric_limits<float>::quiet_NaN(), 89},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        marker_->setValue(c.value);
        EXPECT_EQ(marker_->highlightLeft(), c.left);
        auto image = render(*marker_);
        auto expected = expectedImage(c.left);
        // The copy covers the groove but for its last column.
        int differing = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < kTrackWidth - 1; ++x)
                differing += rawPixel(image->getSurface(), 91 + x, 12 + y) !=
                             rawPixel(expected->getSurface(), x, y);
        EXPECT_EQ(differing, 0);
        // The groove's last column stays transparent in the control's image.
        EXPECT_EQ(rawPixel(image->getSurface(), 91 + kTrackWidth - 1, 12), 0u);
        EXPECT_FALSE(marker_->isDirty());
    }
}

TEST_F(MarkerTest, RedrawLeavesNoTraceOfTheOldBand)
{
    marker_->setValue(0.0f);
    auto image = render(*marker_);
    marker_->setValue(0.5f);
    // Draws over the same image without clearing it, so any pixel left from the band at 89 would
    // show as a difference.
    image->beginDraw();
    marker_->drawRect(image.get(), kHornMarkerRect);
    image->endDraw();
    auto expected = expectedImage(298);
    int differing = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < kTrackWidth - 1; ++x)
            differing += rawPixel(image->getSurface(), 91 + x, 12 + y) !=
                         rawPixel(expected->getSurface(), x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(MarkerTest, AnswersItsTypeAndCopies)
{
    for (const char* name : {"ZylMarker", "CControl", "CView", "CBaseObject"})
        EXPECT_TRUE(marker_->isTypeOf(name)) << name;
    // An empty name and a null pointer are both refused.
    for (const char* name :
         std::initializer_list<const char*>{"ZylVerticalSwitch", "CKnob", "", nullptr})
        EXPECT_FALSE(marker_->isTypeOf(name)) << (name ? name : "null");
    EXPECT_EQ(marker_->getTravel(), 418);

    marker_->setValue(0.25f);
    // The copy keeps the view size and the band position of the value 0.25.
    Owned<CBaseObject> copy(marker_->newCopy());
    auto* markerCopy = dynamic_cast<ZylMarker*>(copy.get());
    ASSERT_NE(markerCopy, nullptr);
    EXPECT_EQ(markerCopy->getViewSize(), kHornMarkerRect);
    EXPECT_EQ(markerCopy->highlightLeft(), -16);
    EXPECT_FALSE(markerCopy->wantsFocus());
}

} // namespace
