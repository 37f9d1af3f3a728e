#pragma once

#include "gui/CDrawContext.h"

class CFrame;

// A drawing context over its own ARGB image: composes a picture before it
// is copied onto another context, and lets tests render without a window.
class COffscreenContext : public CDrawContext
{
  public:
    // frame may be null: the image does not depend on a window.
    COffscreenContext(CFrame* frame, CCoord width, CCoord height,
                      const CColor& background = kTransparentCColor);
    ~COffscreenContext() override;

    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    cairo_surface_t* getSurface() const { return surface; }

    // Brackets a batch of drawing; endDraw makes the pixels readable.
    void beginDraw() {}
    void endDraw();

    // Copies this image, starting at srcOffset, into destRect of dest.
    void copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& srcOffset = CPoint());

    // The colour at a pixel, un-premultiplied; transparent outside the image.
    CColor getPixel(int x, int y);
    bool writePng(const char* path);

    bool isTypeOf(const char* className) const override;

  private:
    COffscreenContext(cairo_surface_t* surface, CCoord width, CCoord height,
                      const CColor& background);

    cairo_surface_t* surface;
    CCoord width;
    CCoord height;
};
