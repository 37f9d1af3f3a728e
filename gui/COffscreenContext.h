#pragma once

#include "gui/CDrawContext.h"

class CFrame;

// A drawing context over its own ARGB image: composes a picture before it
// is copied onto another context, and lets tests render without a window.
class COffscreenContext : public CDrawContext, public NativeImageHolder
{
  public:
    // frame may be null: the image does not depend on a window.
    COffscreenContext(CFrame* frame, CCoord width, CCoord height,
                      const CColor& background = kTransparentCColor);
    ~COffscreenContext() override;

    CCoord getWidth() const { return width_; }
    CCoord getHeight() const { return height_; }

    // Brackets a batch of drawing; endDraw makes the pixels readable.
    void beginDraw() {}
    void endDraw();

    // Makes every pixel inside the clip fully transparent.
    void clear();

    // Copies this image, starting at srcOffset, into destRect of dest.
    void copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& srcOffset = CPoint());

    // The colour at a pixel, un-premultiplied; transparent outside the image.
    CColor getPixel(int x, int y);
    bool writePng(const char* path);

    bool isTypeOf(const char* className) const override;

  private:
    // One pixel of the image (premultiplied ARGB, 8 bits a channel) as a
    // plain colour, rounded to nearest; black where fully transparent.
    static CColor fromPremultiplied(uint32_t argb);

    // The image comes first, the background second: a null frame must not
    // pick this one.
    COffscreenContext(NativeImage* image, const CColor& background, CCoord width, CCoord height);

    CCoord width_;
    CCoord height_;
};
