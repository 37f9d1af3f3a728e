// COffscreenContext on a cairo image surface.

#include "gui/COffscreenContext.h"

#include <cstring>

namespace
{
cairo_surface_t* makeImage(CCoord width, CCoord height)
{
    // Each side is truncated and raised to at least 1: 0 and 0.5 give 1, and 10.9 gives 10.
    const int w = width > 1 ? static_cast<int>(width) : 1;
    const int h = height > 1 ? static_cast<int>(height) : 1;
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

// cairo_create references the surface, so the context keeps it alive for us.
cairo_t* makeCairo(cairo_surface_t* surface)
{
    cairo_t* cr = cairo_create(surface);
    return cr;
}

struct OwnedCairo
{
    cairo_t* cr;
    // Releases the creating reference to the context when the temporary built in the delegating
    // constructor's initializer goes away.
    ~OwnedCairo() { cairo_destroy(cr); }
};
} // namespace

COffscreenContext::COffscreenContext(CFrame*, CCoord w, CCoord h, const CColor& background)
    : COffscreenContext(makeImage(w, h), background, w, h)
{
}

COffscreenContext::COffscreenContext(cairo_surface_t* image, const CColor& background, CCoord w,
                                     CCoord h)
    : CDrawContext(OwnedCairo{makeCairo(image)}.cr), width_(w), height_(h)
{
    // CDrawContext took its own reference on the cairo context above; the
    // temporary's destroy gave back the creating one.
    nativeImage_ = image;
    cairo_t* cr = getCairo();
    cairo_save(cr);
    // SOURCE replaces pixels instead of blending, so a translucent background is stored exactly as
    // given rather than mixed over the surface's initial transparent black.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, background.red / 255.0, background.green / 255.0,
                          background.blue / 255.0, background.alpha / 255.0);
    cairo_paint(cr);
    cairo_restore(cr);
}

COffscreenContext::~COffscreenContext()
{
    // Drops the surface reference that makeImage created. The cairo context, released afterwards
    // by ~CDrawContext, holds its own reference until then.
    cairo_surface_destroy(nativeImage_);
}

void COffscreenContext::endDraw()
{
    // Flushing lets anything that reads the pixels directly see all of cairo's drawing.
    cairo_surface_flush(nativeImage_);
}

void COffscreenContext::clear()
{
    cairo_t* cr = getCairo();
    cairo_save(cr);
    // CLEAR turns every pixel inside the current clip transparent.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

void COffscreenContext::copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& srcOffset)
{
    if (!dest || destRect.isEmpty()) return;
    cairo_surface_flush(nativeImage_);
    cairo_t* cr = dest->getCairo();
    cairo_save(cr);
    cairo_rectangle(cr, destRect.left, destRect.top, destRect.getWidth(), destRect.getHeight());
    cairo_clip(cr);
    // Offsets the image so its point srcOffset lands on destRect's top-left; the clip keeps the
    // copy inside destRect.
    cairo_set_source_surface(cr, nativeImage_, destRect.left - srcOffset.x,
                             destRect.top - srcOffset.y);
    cairo_paint(cr);
    cairo_restore(cr);
}

CColor COffscreenContext::getPixel(int x, int y)
{
    cairo_surface_flush(nativeImage_);
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(nativeImage_) ||
        y >= cairo_image_surface_get_height(nativeImage_))
        return kTransparentCColor;
    // Out-of-range coordinates return transparent. Each row starts stride bytes after the previous
    // one, and each ARGB32 pixel is one native-endian premultiplied 32-bit word, read with memcpy
    // and handed to fromPremultiplied.
    const unsigned char* row = cairo_image_surface_get_data(nativeImage_) +
                               y * cairo_image_surface_get_stride(nativeImage_);
    uint32_t argb = 0;
    std::memcpy(&argb, row + 4 * x, sizeof argb);
    return fromPremultiplied(argb);
}

bool COffscreenContext::writePng(const char* path)
{
    cairo_surface_flush(nativeImage_);
    return path && cairo_surface_write_to_png(nativeImage_, path) == CAIRO_STATUS_SUCCESS;
}
