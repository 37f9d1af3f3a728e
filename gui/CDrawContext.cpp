#include "gui/CDrawContext.h"

#include <cstring>

CDrawContext::CDrawContext(cairo_t* context)
    : cr(cairo_reference(context)), font(kNormalFont), fontSize(kNormalFont->getSize()),
      fontStyle(kNormalFont->getStyle())
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    clipRect = CRect(x1, y1, x2, y2);
}

CDrawContext::~CDrawContext()
{
    cairo_destroy(cr);
}

void CDrawContext::setSource(cairo_t* context, const CColor& c)
{
    cairo_set_source_rgba(context, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

void CDrawContext::setFont(CFontRef newFont, CCoord size, int32_t style)
{
    if (!newFont) return;
    font = newFont;
    fontSize = size > 0 ? size : newFont->getSize();
    fontStyle = style >= 0 ? style : newFont->getStyle();
}

void CDrawContext::applyFont()
{
    cairo_select_font_face(
        cr, font->getName().c_str(),
        (fontStyle & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
        (fontStyle & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, fontSize);
}

void CDrawContext::setClipRect(const CRect& clip)
{
    clipRect = clip;
    cairo_reset_clip(cr);
    cairo_rectangle(cr, clip.left, clip.top, clip.getWidth(), clip.getHeight());
    cairo_clip(cr);
}

void CDrawContext::resetClipRect()
{
    cairo_reset_clip(cr);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    clipRect = CRect(x1, y1, x2, y2);
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    cairo_save(cr);
    if (style != kDrawStroked)
    {
        cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
        setSource(cr, fillColor);
        cairo_fill(cr);
    }
    if (style != kDrawFilled)
    {
        // Half a pixel inwards puts a 1-pixel line on whole pixels.
        const double inset = lineWidth / 2;
        cairo_rectangle(cr, rect.left + inset, rect.top + inset, rect.getWidth() - lineWidth,
                        rect.getHeight() - lineWidth);
        cairo_set_line_width(cr, lineWidth);
        setSource(cr, frameColor);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to)
{
    cairo_save(cr);
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    cairo_set_line_width(cr, lineWidth);
    setSource(cr, frameColor);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void CDrawContext::drawString(const char* text, const CRect& rect, CHoriTxtAlign align,
                              bool antialias)
{
    if (!text || !*text || rect.isEmpty()) return;
    cairo_save(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_clip(cr);
    applyFont();
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options,
                                     antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);

    cairo_font_extents_t fontExtents;
    cairo_font_extents(cr, &fontExtents);
    cairo_text_extents_t textExtents;
    cairo_text_extents(cr, text, &textExtents);
    double x = rect.left;
    if (align == kCenterText)
        x = rect.left + (rect.getWidth() - textExtents.x_advance) / 2;
    else if (align == kRightText)
        x = rect.right - textExtents.x_advance;
    const double baseline =
        rect.top + (rect.getHeight() + fontExtents.ascent - fontExtents.descent) / 2;
    setSource(cr, fontColor);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text);
    cairo_restore(cr);
}

CCoord CDrawContext::getStringWidth(const char* text)
{
    if (!text || !*text) return 0;
    cairo_save(cr);
    applyFont();
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    cairo_restore(cr);
    return extents.x_advance;
}

bool CDrawContext::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CDrawContext") == 0) ||
           CBaseObject::isTypeOf(className);
}
