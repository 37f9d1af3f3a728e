// CDrawContext on cairo.

#include "gui/CDrawContext.h"

namespace
{
void setSource(cairo_t* cr, const CColor& c)
{
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

void applyFont(cairo_t* cr, CFontRef font, CCoord size, int32_t style)
{
    cairo_select_font_face(cr, font->getName().c_str(),
                           (style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC
                                                 : CAIRO_FONT_SLANT_NORMAL,
                           (style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}
} // namespace

CDrawContext::CDrawContext(cairo_t* context)
    : font_(kNormalFont), fontSize_(kNormalFont->getSize()), fontStyle_(kNormalFont->getStyle())
{
    // The constructor takes its own reference, so the caller still owns the one it passed and must
    // release it; the destructor drops only this one. clipRect_ starts as whatever clip cairo
    // already has.
    native_ = cairo_reference(context);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(native_, &x1, &y1, &x2, &y2);
    clipRect_ = CRect(x1, y1, x2, y2);
}

CDrawContext::~CDrawContext()
{
    cairo_destroy(native_);
}

void CDrawContext::setClipRect(const CRect& clip)
{
    clipRect_ = clip;
    // Resetting first makes the new clip replace the old one instead of intersecting with it.
    cairo_reset_clip(native_);
    cairo_rectangle(native_, clip.left, clip.top, clip.getWidth(), clip.getHeight());
    cairo_clip(native_);
}

void CDrawContext::resetClipRect()
{
    cairo_reset_clip(native_);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // clipRect_ follows the extents cairo reports once no clip is set.
    cairo_clip_extents(native_, &x1, &y1, &x2, &y2);
    clipRect_ = CRect(x1, y1, x2, y2);
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    cairo_t* cr = native_;
    cairo_save(cr);
    // kDrawStroked skips the fill and kDrawFilled skips the frame; any other style does both. The
    // fill comes first so the frame lies on top.
    if (style != kDrawStroked)
    {
        cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
        setSource(cr, fillColor_);
        cairo_fill(cr);
    }
    if (style != kDrawFilled)
    {
        // Half a pixel inwards puts a 1-pixel line on whole pixels.
        const double inset = lineWidth_ / 2;
        // Example: a lineWidth_ of 1 on rect 0,0,10,10 strokes a 9x9 path starting at 0.5, which
        // covers pixel rows and columns 0 to 9 exactly.
        cairo_rectangle(cr, rect.left + inset, rect.top + inset, rect.getWidth() - lineWidth_,
                        rect.getHeight() - lineWidth_);
        cairo_set_line_width(cr, lineWidth_);
        setSource(cr, frameColor_);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to)
{
    cairo_t* cr = native_;
    cairo_save(cr);
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    cairo_set_line_width(cr, lineWidth_);
    setSource(cr, frameColor_);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void CDrawContext::drawString(const char* text, const CRect& rect, CHoriTxtAlign align,
                              bool antialias)
{
    if (!text || !*text || rect.isEmpty()) return;
    cairo_t* cr = native_;
    cairo_save(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_clip(cr);
    applyFont(cr, font_, fontSize_, fontStyle_);
    cairo_font_options_t* options = cairo_font_options_create();
    // cairo copies the options when they are set, so destroying them straight after is allowed.
    cairo_font_options_set_antialias(options,
                                     antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);

    cairo_font_extents_t fontExtents;
    cairo_font_extents(cr, &fontExtents);
    cairo_text_extents_t textExtents;
    cairo_text_extents(cr, text, &textExtents);
    double x = rect.left;
    // x_advance is how far the pen moves, so 40 units of text centred in a width of 100 start 30
    // in.
    if (align == kCenterText)
        x = rect.left + (rect.getWidth() - textExtents.x_advance) / 2;
    else if (align == kRightText)
        x = rect.right - textExtents.x_advance;
    // Centres the ascent-plus-descent box vertically. With height 20, ascent 12 and descent 4, the
    // baseline sits 14 below top, leaving 2 above the ascent and 2 below the descent.
    const double baseline =
        rect.top + (rect.getHeight() + fontExtents.ascent - fontExtents.descent) / 2;
    setSource(cr, fontColor_);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text);
    cairo_restore(cr);
}

CCoord CDrawContext::getStringWidth(const char* text)
{
    if (!text || !*text) return 0;
    cairo_t* cr = native_;
    // save/restore keeps this font choice off the context. The width is measured with the same
    // font, size and style that drawString applies.
    cairo_save(cr);
    applyFont(cr, font_, fontSize_, fontStyle_);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    cairo_restore(cr);
    return extents.x_advance;
}
