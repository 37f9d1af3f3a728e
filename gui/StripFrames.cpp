/*
 * Frame arithmetic and drawing for vertical strip bitmaps: clamping a computed index, counting
 * whole frames, drawing one frame by shifting the source offset, and deriving a control's frame
 * height from its strip.
 */
#include "gui/StripFrames.h"

#include "gui/CBitmap.h"
#include "gui/IMultiBitmapControl.h"

#include <cmath>

int clampFrameIndex(double index, int frames)
{
    // Infinities need no separate test: +inf passes index >= frames-1 and -inf passes index <= 0.
    // For example, 2.7 with 5 frames gives 2, and 7.0 gives 4.
    if (frames <= 1 || std::isnan(index) || index <= 0.0) return 0;
    if (index >= frames - 1) return frames - 1;
    return static_cast<int>(index);
}

int stripFrameCount(CCoord stripHeight, CCoord heightOfOneImage)
{
    if (!(heightOfOneImage > 0) || !(stripHeight > 0)) return 0;
    return static_cast<int>(stripHeight / heightOfOneImage);
}

void drawStripFrame(CDrawContext* context, const CBitmap* strip, const CRect& rect, int frame,
                    CCoord heightOfOneImage, const CPoint& offset)
{
    if (!strip) return;
    strip->draw(context, rect, CPoint(offset.x, offset.y + frame * heightOfOneImage));
}

void IMultiBitmapControl::autoComputeHeightOfOneImage(CCoord stripHeight, int32_t frames)
{
    if (frames > 0)
    {
        subPixmaps_ = frames;
        // Flooring keeps frames on whole pixels, so 301 over 4 frames gives 75. A frame count of 0
        // or less leaves both fields as they were.
        heightOfOneImage_ = std::floor(stripHeight / frames);
    }
}
