#pragma once

#include "gui/CBaseObject.h"
#include "gui/CFontDesc.h"
#include "gui/GuiTypes.h"
#include "gui/NativeDrawing.h"

// Drawing state over the system's drawing context (cairo on Linux, GDI+ on
// Windows): colours, line width, font and clip, plus the few primitives the
// controls use. Each system's part lives in its subfolder.
class CDrawContext : public CBaseObject, public NativeContextHolder
{
  public:
    // On Linux takes its own reference on the cairo context; on Windows
    // draws with the caller's graphics, which must outlive this context.
    explicit CDrawContext(NativeContext* context);
    ~CDrawContext() override;

    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    void setFillColor(const CColor& color) { fillColor_ = color; }
    CColor getFillColor() const { return fillColor_; }
    void setFrameColor(const CColor& color) { frameColor_ = color; }
    CColor getFrameColor() const { return frameColor_; }
    void setFontColor(const CColor& color) { fontColor_ = color; }
    CColor getFontColor() const { return fontColor_; }
    void setLineWidth(CCoord width) { lineWidth_ = width; }
    CCoord getLineWidth() const { return lineWidth_; }

    // size 0 keeps the font's own size, style -1 its own face.
    void setFont(CFontRef font, CCoord size = 0, int32_t style = -1);
    CFontRef getFont() const { return font_; }
    CCoord getFontSize() const { return fontSize_; }

    // The clip is a rectangle in this context's coordinates; it replaces the
    // previous one (save it first to restore it).
    void setClipRect(const CRect& clip);
    CRect getClipRect() const { return clipRect_; }
    void resetClipRect();

    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void fillRect(const CRect& rect) { drawRect(rect, kDrawFilled); }
    void drawLine(const CPoint& from, const CPoint& to);
    // Text vertically centred in rect, aligned horizontally as asked, clipped
    // to rect.
    void drawString(const char* text, const CRect& rect, CHoriTxtAlign align = kCenterText,
                    bool antialias = true);
    CCoord getStringWidth(const char* text);

    bool isTypeOf(const char* className) const override;

  protected:
    // Coordinates start at the top-left corner of the target.
    CRect clipRect_;

  private:
    CColor fillColor_ = kWhiteCColor;
    CColor frameColor_ = kBlackCColor;
    CColor fontColor_ = kBlackCColor;
    CCoord lineWidth_ = 1;
    CFontRef font_;
    CCoord fontSize_;
    int32_t fontStyle_;
};
