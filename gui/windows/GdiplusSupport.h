#pragma once

// GDI+ for the toolkit's Windows drawing: its start-up, shared by every
// object that draws, and the few operations more than one class needs.

#ifndef NOMINMAX
#define NOMINMAX
#endif
// windows.h first, then the COM streams that a lean windows.h leaves out:
// the GDI+ headers rely on both.
#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include "gui/GuiTypes.h"

// Any thread. GDI+ runs while at least one toolkit object that draws holds
// a use (each bitmap, offscreen image and window does). The first use
// starts it and the last stops it: never from DllMain, where starting or
// stopping it may deadlock. Each acquire needs one release, even when
// start-up failed (acquire then answers false).
bool acquireGdiplus();
void releaseGdiplus();

inline Gdiplus::Color toGdiplusColor(const CColor& c)
{
    return Gdiplus::Color(c.alpha, c.red, c.green, c.blue);
}

inline Gdiplus::RectF toRectF(const CRect& r)
{
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(r.left), static_cast<Gdiplus::REAL>(r.top),
                          static_cast<Gdiplus::REAL>(r.getWidth()),
                          static_cast<Gdiplus::REAL>(r.getHeight()));
}

// Draws the part of image that starts at offset into rect, unscaled and at
// the given opacity (0..1), clipped to rect. Nearest-pixel sampling: strip
// frames sit edge to edge and must not bleed into each other.
void drawImagePart(Gdiplus::Graphics* graphics, Gdiplus::Bitmap* image, const CRect& rect,
                   const CPoint& offset, float alpha);

// A new 32-bit premultiplied bitmap; null when GDI+ cannot make one.
Gdiplus::Bitmap* makeImage(int width, int height);

// Writes the image as a PNG file; false when that fails.
bool saveImageAsPng(Gdiplus::Image* image, const wchar_t* path);
