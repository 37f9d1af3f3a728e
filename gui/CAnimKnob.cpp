#include "gui/CAnimKnob.h"

#include "gui/CBitmap.h"
#include "gui/StripFrames.h"

#include <cstring>

CAnimKnob::CAnimKnob(const CRect& viewSize, CControlListener* controlListener, int32_t controlTag,
                     int32_t frames, CCoord frameHeight, CBitmap* strip, const CPoint& offset)
    : CKnob(viewSize, controlListener, controlTag, strip, nullptr, offset)
{
    heightOfOneImage = frameHeight;
    subPixmaps = frames;
}

CAnimKnob::CAnimKnob(const CRect& viewSize, CControlListener* controlListener, int32_t controlTag,
                     CBitmap* strip, const CPoint& offset)
    : CKnob(viewSize, controlListener, controlTag, strip, nullptr, offset)
{
    heightOfOneImage = viewSize.getHeight();
    subPixmaps = strip ? stripFrameCount(strip->getHeight(), heightOfOneImage) : 0;
}

int CAnimKnob::frameIndex() const
{
    return clampFrameIndex((subPixmaps - 1) * static_cast<double>(getValueNormalized()) + 0.5,
                           subPixmaps);
}

void CAnimKnob::draw(CDrawContext* context)
{
    drawStripFrame(context, background, size, frameIndex(), heightOfOneImage, backOffset);
    setDirty(false);
}

bool CAnimKnob::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CAnimKnob") == 0) || CKnob::isTypeOf(className);
}
