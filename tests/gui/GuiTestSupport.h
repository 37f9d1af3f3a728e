#pragma once

// Fixtures shared by the toolkit tests: strips whose frames carry their
// own index as colour, the recording listener (from tests/support), and a
// window-less frame.

#include "gui/CBitmap.h"
#include "gui/CControl.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"
#include "gui/COffscreenContext.h"
#include "gui/IEditor.h"
#include "tests/support/RecordingListener.h"

#include <cairo/cairo.h>
#include <cmath>
#include <vector>

namespace guitest
{
// Frame k of a test strip is filled with this colour: red and green encode
// k, so a single pixel tells which frame was drawn.
inline CColor frameColour(int k)
{
    return CColor{static_cast<uint8_t>(k % 256), static_cast<uint8_t>(255 - k % 256), 77, 255};
}

// A vertical strip of `frames` frames of width x frameHeight pixels.
inline CBitmap* makeStrip(int width, int frameHeight, int frames)
{
    auto* strip = new CBitmap(width, frameHeight * frames);
    cairo_t* cr = cairo_create(strip->getSurface());
    for (int k = 0; k < frames; ++k)
    {
        const CColor c = frameColour(k);
        cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
        cairo_rectangle(cr, 0, k * frameHeight, width, frameHeight);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(strip->getSurface());
    return strip;
}

// Which test-strip frame a pixel shows; -1 when it is none.
inline int frameOfColour(const CColor& c)
{
    if (c.alpha != 255 || c.blue != 77 || c.red + c.green != 255) return -1;
    return c.red;
}

// The listener shared with the editor's control tests.
using testsupport::Heard;
using testsupport::RecordingListener;

struct FixedKnobMode : IEditor
{
    int32_t mode;
    explicit FixedKnobMode(int32_t m) : mode(m) {}
    int32_t getKnobMode() const override { return mode; }
};

// Draws a control alone into a fresh image the size of its rectangle's
// bottom-right corner and answers the strip frame seen at point p.
inline int renderedFrameAt(CView* view, const CPoint& p)
{
    const CRect r = view->getViewSize();
    COffscreenContext image(nullptr, r.right + 1, r.bottom + 1);
    view->drawRect(&image, r);
    return frameOfColour(image.getPixel(static_cast<int>(p.x), static_cast<int>(p.y)));
}

inline CPoint centreOf(const CView* view)
{
    const CRect& r = view->getViewSize();
    return CPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
}
} // namespace guitest
