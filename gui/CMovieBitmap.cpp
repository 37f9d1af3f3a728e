#include "gui/CMovieBitmap.h"

#include "gui/CBitmap.h"
#include "gui/StripFrames.h"

#include <cstring>

CMovieBitmap::CMovieBitmap(const CRect& viewSize, CControlListener* controlListener,
                           int32_t controlTag, int32_t frames, CCoord frameHeight, CBitmap* strip,
                           const CPoint& offset)
    : CControl(viewSize, controlListener, controlTag, strip)
{
    backOffset = offset;
    heightOfOneImage = frameHeight;
    subPixmaps = frames;
    setMouseEnabled(false);
}

CMovieBitmap::CMovieBitmap(const CRect& viewSize, CControlListener* controlListener,
                           int32_t controlTag, CBitmap* strip, const CPoint& offset)
    : CMovieBitmap(viewSize, controlListener, controlTag,
                   strip ? stripFrameCount(strip->getHeight(), viewSize.getHeight()) : 0,
                   viewSize.getHeight(), strip, offset)
{
}

int CMovieBitmap::frameIndex() const
{
    return clampFrameIndex((subPixmaps - 1) * static_cast<double>(getValueNormalized()) + 0.5,
                           subPixmaps);
}

void CMovieBitmap::draw(CDrawContext* context)
{
    drawStripFrame(context, background, size, frameIndex(), heightOfOneImage, backOffset);
    setDirty(false);
}

bool CMovieBitmap::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CMovieBitmap") == 0) ||
           CControl::isTypeOf(className);
}
