#pragma once

// Shared pieces of the control tests: the recording listener (from
// tests/support), headless rendering into an offscreen image, and a
// comparison of the rendered pixels with the frames of a strip bitmap.

#include "gui/CBitmap.h"
#include "gui/CControl.h"
#include "gui/COffscreenContext.h"
#include "tests/support/RecordingListener.h"

#include <cairo/cairo.h>
#include <cstdint>
#include <cstring>
#include <memory>

namespace controltest
{

// The listener shared with the toolkit's control tests.
using testsupport::Heard;
using testsupport::RecordingListener;

// Drops the creator's reference at the end of a scope.
struct Forget
{
    void operator()(CBaseObject* object) const
    {
        if (object) object->forget();
    }
};
template <class T> using Owned = std::unique_ptr<T, Forget>;

// An offscreen image large enough for the view's frame coordinates, cleared
// to transparent, with the view drawn into it (which also marks it clean).
inline Owned<COffscreenContext> render(CView& view)
{
    const CRect& r = view.getViewSize();
    Owned<COffscreenContext> image(new COffscreenContext(nullptr, r.right, r.bottom));
    image->beginDraw();
    view.drawRect(image.get(), r);
    image->endDraw();
    return image;
}

inline uint32_t rawPixel(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    uint32_t argb = 0;
    std::memcpy(&argb, row + 4 * x, sizeof argb);
    return argb;
}

// True when every pixel of rect in the image equals strip frame k. Drawn
// over a transparent image, the strip's premultiplied pixels arrive
// unchanged; a strip without alpha has an undefined top byte, compared as
// opaque.
inline bool showsFrame(COffscreenContext& image, const CRect& rect, const CBitmap& strip,
                       CCoord frameHeight, int frame)
{
    const bool opaqueStrip =
        cairo_image_surface_get_format(strip.getSurface()) == CAIRO_FORMAT_RGB24;
    const uint32_t forceAlpha = opaqueStrip ? 0xff000000u : 0u;
    const int left = static_cast<int>(rect.left);
    const int top = static_cast<int>(rect.top);
    const int width = static_cast<int>(rect.getWidth());
    const int height = static_cast<int>(frameHeight);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rawPixel(image.getSurface(), left + x, top + y) !=
                (rawPixel(strip.getSurface(), x, frame * height + y) | forceAlpha))
                return false;
    return true;
}

// The first strip frame the rendered rectangle shows, or -1.
inline int shownFrame(COffscreenContext& image, const CRect& rect, const CBitmap& strip,
                      CCoord frameHeight)
{
    const int frames = static_cast<int>(strip.getHeight() / frameHeight);
    for (int k = 0; k < frames; ++k)
        if (showsFrame(image, rect, strip, frameHeight, k)) return k;
    return -1;
}

} // namespace controltest
