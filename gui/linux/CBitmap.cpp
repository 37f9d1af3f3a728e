// CBitmap on cairo image surfaces.

#include "gui/CBitmap.h"

#include "gui/CDrawContext.h"

#include <cstring>

namespace
{
struct PngReader
{
    const unsigned char* data;
    std::size_t size;
    std::size_t position;
};

cairo_status_t readPngBytes(void* closure, unsigned char* out, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    // cairo asks for exactly length bytes, so a short remainder fails the decode. Because position
    // never passes size, the subtraction cannot wrap.
    if (reader->size - reader->position < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}
} // namespace

CBitmap::CBitmap(CCoord width, CCoord height)
{
    // Sizes under 1 leave no surface, so getWidth and getHeight report 0 and draw does nothing.
    // Fractional sizes are truncated: 10.7 gives 10.
    if (width < 1 || height < 1) return;
    nativeImage_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                              static_cast<int>(height));
    // On failure cairo returns an error surface rather than null. It is released here, so
    // nativeImage_ is either null or usable.
    if (cairo_surface_status(nativeImage_) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(nativeImage_);
        nativeImage_ = nullptr;
    }
}

CBitmap::~CBitmap()
{
    if (nativeImage_) cairo_surface_destroy(nativeImage_);
}

void CBitmap::decode(const unsigned char* data, std::size_t size)
{
    if (!data || size == 0) return;
    PngReader reader{data, size, 0};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(readPngBytes, &reader);
    // A failed decode leaves the bitmap as it was.
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(decoded);
        return;
    }
    nativeImage_ = decoded;
}

CCoord CBitmap::getWidth() const
{
    return nativeImage_ ? cairo_image_surface_get_width(nativeImage_) : 0;
}

CCoord CBitmap::getHeight() const
{
    return nativeImage_ ? cairo_image_surface_get_height(nativeImage_) : 0;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset,
                   float alpha) const
{
    if (!nativeImage_ || !context || rect.isEmpty()) return;
    cairo_t* cr = context->getCairo();
    cairo_save(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_clip(cr);
    // Placing the surface at rect's origin minus offset puts bitmap point offset at rect's
    // top-left, and the clip keeps the rest out. The save/restore pair keeps the clip, source and
    // filter from leaking into the context.
    cairo_set_source_surface(cr, nativeImage_, rect.left - offset.x, rect.top - offset.y);
    // Strip frames sit edge to edge: sampling must not bleed the
    // neighbouring frame in at fractional positions.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    if (alpha >= 1.0f)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}
