/*
 * Draws a knob as one frame of a vertical film-strip bitmap, chosen by rounding the normalised
 * value. Frame height and count come from the caller, or from the control's height and the strip's
 * height.
 */
#include "gui/CAnimKnob.h"

#include "gui/CBitmap.h"
#include "gui/StripFrames.h"

#include <cstring>

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                     CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset)
{
    heightOfOneImage_ = heightOfOneImage;
    subPixmaps_ = subPixmaps;
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag,
                     CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset)
{
    heightOfOneImage_ = size.getHeight();
    // Without a background there are no frames.
    subPixmaps_ = background ? stripFrameCount(background->getHeight(), heightOfOneImage_) : 0;
}

int CAnimKnob::frameIndex() const
{
    // Rounds to the nearest frame, then clampFrameIndex bounds it by the count: with 10 frames and
    // a value of 0.5, 9 * 0.5 + 0.5 = 5.0 gives frame 5.
    return clampFrameIndex((subPixmaps_ - 1) * static_cast<double>(getValueNormalized()) + 0.5,
                           subPixmaps_);
}

void CAnimKnob::draw(CDrawContext* context)
{
    drawStripFrame(context, background_, size_, frameIndex(), heightOfOneImage_, backOffset_);
    setDirty(false);
}

bool CAnimKnob::isTypeOf(const char* className) const
{
    // A null name matches nowhere in the chain.
    return (className && std::strcmp(className, "CAnimKnob") == 0) || CKnob::isTypeOf(className);
}
