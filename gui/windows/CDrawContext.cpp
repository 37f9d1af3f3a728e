// CDrawContext on GDI+.

#include "gui/CDrawContext.h"

#include "gui/windows/GdiplusSupport.h"
#include "gui/windows/WideText.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace
{
// The family to draw a named one with: itself when the system has it, else
// the first of a few stand-ins (Arial's metric twin first, as fontconfig
// picks on Linux; Wine without Windows fonts has only the host's). Looking
// a family up enumerates the system's fonts, so answers are kept.
std::wstring resolvedFamily(const std::string& name)
{
    static std::mutex mutex;
    static std::map<std::string, std::wstring> resolved;
    std::lock_guard<std::mutex> lock(mutex);
    if (const auto known = resolved.find(name); known != resolved.end()) return known->second;
    const std::wstring candidates[] = {toWide(name.c_str()), L"Arial",  L"Liberation Sans",
                                       L"Segoe UI",          L"Tahoma", L"DejaVu Sans"};
    std::wstring chosen;
    for (const std::wstring& candidate : candidates)
    {
        if (candidate.empty()) continue;
        const Gdiplus::FontFamily family(candidate.c_str());
        if (family.GetLastStatus() == Gdiplus::Ok && family.IsAvailable())
        {
            chosen = candidate;
            break;
        }
    }
    resolved.emplace(name, chosen);
    return chosen;
}

// The font of a context as GDI+ objects; font is null when no family could
// be found.
struct FontObjects
{
    std::unique_ptr<Gdiplus::FontFamily> named;
    const Gdiplus::FontFamily* family = nullptr;
    std::unique_ptr<Gdiplus::Font> font;
    INT style = Gdiplus::FontStyleRegular;
    double ascent = 0;
    double descent = 0;

    FontObjects(CFontRef desc, CCoord size, int32_t faceStyle)
    {
        if (faceStyle & kBoldFace) style |= Gdiplus::FontStyleBold;
        if (faceStyle & kItalicFace) style |= Gdiplus::FontStyleItalic;
        const std::wstring name = resolvedFamily(desc->getName());
        if (!name.empty()) named.reset(new Gdiplus::FontFamily(name.c_str()));
        family = named && named->GetLastStatus() == Gdiplus::Ok
                     ? named.get()
                     : Gdiplus::FontFamily::GenericSansSerif();
        if (!family) return;
        font.reset(
            new Gdiplus::Font(family, static_cast<Gdiplus::REAL>(size), style, Gdiplus::UnitPixel));
        if (!font || font->GetLastStatus() != Gdiplus::Ok)
        {
            font.reset();
            return;
        }
        // Design units to pixels, as the em height maps onto the size.
        const double em = family->GetEmHeight(style);
        if (em > 0)
        {
            ascent = size * family->GetCellAscent(style) / em;
            descent = size * family->GetCellDescent(style) / em;
        }
    }
};

// Typographic layout: no padding around the text, spaces at the end count,
// one line. Made per use: GDI+ objects must not outlive its session, which
// ends whenever nothing of the toolkit draws.
class TextFormat
{
  public:
    TextFormat() : format_(Gdiplus::StringFormat::GenericTypographic())
    {
        format_.SetFormatFlags(format_.GetFormatFlags() |
                               Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
                               Gdiplus::StringFormatFlagsNoWrap);
    }
    const Gdiplus::StringFormat* get() const { return &format_; }

  private:
    Gdiplus::StringFormat format_;
};

double advanceOf(Gdiplus::Graphics* graphics, const std::wstring& text, const Gdiplus::Font& font,
                 const TextFormat& format)
{
    Gdiplus::RectF bounds;
    if (graphics->MeasureString(text.c_str(), static_cast<INT>(text.size()), &font,
                                Gdiplus::PointF(0, 0), format.get(), &bounds) != Gdiplus::Ok)
        return 0;
    return bounds.Width;
}

CRect visibleClip(Gdiplus::Graphics* graphics)
{
    Gdiplus::RectF bounds;
    if (graphics->GetVisibleClipBounds(&bounds) != Gdiplus::Ok) return CRect();
    return CRect(bounds.X, bounds.Y, bounds.X + bounds.Width, bounds.Y + bounds.Height);
}
} // namespace

CDrawContext::CDrawContext(Gdiplus::Graphics* graphics)
    : font_(kNormalFont), fontSize_(kNormalFont->getSize()), fontStyle_(kNormalFont->getStyle())
{
    native_ = graphics;
    if (!native_) return;
    // cairo's rules, so that both systems put the same pixels: antialiased
    // shapes, and whole coordinates on pixel edges rather than centres.
    native_->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    native_->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    clipRect_ = visibleClip(native_);
}

CDrawContext::~CDrawContext() = default;

void CDrawContext::setClipRect(const CRect& clip)
{
    clipRect_ = clip;
    if (native_) native_->SetClip(toRectF(clip), Gdiplus::CombineModeReplace);
}

void CDrawContext::resetClipRect()
{
    if (!native_) return;
    native_->ResetClip();
    clipRect_ = visibleClip(native_);
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    if (!native_) return;
    if (style != kDrawStroked)
    {
        Gdiplus::SolidBrush brush(toGdiplusColor(fillColor_));
        native_->FillRectangle(&brush, toRectF(rect));
    }
    if (style != kDrawFilled)
    {
        // Half a pixel inwards puts a 1-pixel line on whole pixels.
        const double inset = lineWidth_ / 2;
        Gdiplus::Pen pen(toGdiplusColor(frameColor_), static_cast<Gdiplus::REAL>(lineWidth_));
        native_->DrawRectangle(&pen, toRectF(CRect(rect.left + inset, rect.top + inset,
                                                   rect.right - inset, rect.bottom - inset)));
    }
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to)
{
    if (!native_) return;
    Gdiplus::Pen pen(toGdiplusColor(frameColor_), static_cast<Gdiplus::REAL>(lineWidth_));
    native_->DrawLine(&pen, static_cast<Gdiplus::REAL>(from.x), static_cast<Gdiplus::REAL>(from.y),
                      static_cast<Gdiplus::REAL>(to.x), static_cast<Gdiplus::REAL>(to.y));
}

void CDrawContext::drawString(const char* text, const CRect& rect, CHoriTxtAlign align,
                              bool antialias)
{
    if (!native_ || !text || !*text || rect.isEmpty()) return;
    const FontObjects objects(font_, fontSize_, fontStyle_);
    if (!objects.font) return;
    const std::wstring wide = toWide(text);
    const Gdiplus::GraphicsState state = native_->Save();
    native_->IntersectClip(toRectF(rect));
    native_->SetTextRenderingHint(antialias ? Gdiplus::TextRenderingHintAntiAliasGridFit
                                            : Gdiplus::TextRenderingHintSingleBitPerPixelGridFit);
    const TextFormat format;
    const double advance = advanceOf(native_, wide, *objects.font, format);
    double x = rect.left;
    if (align == kCenterText)
        x = rect.left + (rect.getWidth() - advance) / 2;
    else if (align == kRightText)
        x = rect.right - advance;
    const double baseline = rect.top + (rect.getHeight() + objects.ascent - objects.descent) / 2;
    // GDI+ places a line by the top of its ascent.
    const Gdiplus::PointF origin(static_cast<Gdiplus::REAL>(x),
                                 static_cast<Gdiplus::REAL>(baseline - objects.ascent));
    Gdiplus::SolidBrush brush(toGdiplusColor(fontColor_));
    native_->DrawString(wide.c_str(), static_cast<INT>(wide.size()), objects.font.get(), origin,
                        format.get(), &brush);
    native_->Restore(state);
}

CCoord CDrawContext::getStringWidth(const char* text)
{
    if (!native_ || !text || !*text) return 0;
    const FontObjects objects(font_, fontSize_, fontStyle_);
    if (!objects.font) return 0;
    return advanceOf(native_, toWide(text), *objects.font, TextFormat());
}
