#pragma once

// Helpers for controls that show one frame of a vertical strip bitmap.

#include "gui/GuiTypes.h"

class CBitmap;
class CDrawContext;

// The frame for a computed index: truncated and kept inside 0..frames-1.
// Values from hosts are not trusted, so NaN and infinities land on a frame
// too (NaN on frame 0).
int clampFrameIndex(double index, int frames);

// Whole frames in a strip: height / heightOfOneImage, at least 0.
int stripFrameCount(CCoord stripHeight, CCoord heightOfOneImage);

// Draws frame k of the strip into rect: the bitmap part that starts at
// offset + (0, k * heightOfOneImage), at full opacity.
void drawStripFrame(CDrawContext* context, const CBitmap* strip, const CRect& rect, int frame,
                    CCoord heightOfOneImage, const CPoint& offset = CPoint());
