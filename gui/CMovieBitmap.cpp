/*
 * Shows one frame of a vertical bitmap strip, picked from the control's normalized value. Input is
 * turned off, so only the value set from outside moves it. frameIndex maps the value to a frame
 * index, and draw hands that index to the shared strip-drawing helpers.
 */
#include "gui/CMovieBitmap.h"

#include "gui/CBitmap.h"
#include "gui/StripFrames.h"

#include <cstring>

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag,
                           int32_t subPixmaps, CCoord heightOfOneImage, CBitmap* background,
                           const CPoint& offset)
    : CControl(size, listener, tag, background)
{
    backOffset_ = offset;
    heightOfOneImage_ = heightOfOneImage;
    subPixmaps_ = subPixmaps;
    // Clicks are not taken, so the frame changes only through setValue.
    setMouseEnabled(false);
}

// Each frame is as high as the control, and the frame count is derived from the bitmap's height.
// Without a bitmap the count is 0.
CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag,
                           CBitmap* background, const CPoint& offset)
    : CMovieBitmap(size, listener, tag,
                   background ? stripFrameCount(background->getHeight(), size.getHeight()) : 0,
                   size.getHeight(), background, offset)
{
}

int CMovieBitmap::frameIndex() const
{
    // Adding 0.5 before the helper takes the index makes it the nearest frame rather than the one
    // below. For example, 5 frames at normalized 0.6 give 4 × 0.6 + 0.5 = 2.9, passed along with
    // the frame count.
    return clampFrameIndex((subPixmaps_ - 1) * static_cast<double>(getValueNormalized()) + 0.5,
                           subPixmaps_);
}

void CMovieBitmap::draw(CDrawContext* context)
{
    drawStripFrame(context, background_, size_, frameIndex(), heightOfOneImage_, backOffset_);
    setDirty(false);
}

bool CMovieBitmap::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CMovieBitmap") == 0) ||
           CControl::isTypeOf(className);
}
