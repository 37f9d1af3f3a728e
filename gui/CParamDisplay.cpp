/*
 * Draws a value as text over a bitmap or a colour fill, with an optional frame and shadow. The
 * font is reference counted: each display holds one reference, taken in the constructors and
 * setFont and released in the destructor. draw turns the value into text with valueToText, then
 * paints the background and the text in that order.
 */
#include "gui/CParamDisplay.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"

#include <cstdio>
#include <cstring>

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, 0, background), font_(kSystemFont), style_(style)
{
    // The display holds its own reference to the font for its whole life.
    font_->remember();
    setMouseEnabled(false);
}

CParamDisplay::CParamDisplay(const CParamDisplay& other)
    : CControl(other), valueToString_(other.valueToString_),
      valueToStringUserData_(other.valueToStringUserData_), font_(other.font_),
      fontColor_(other.fontColor_), backColor_(other.backColor_), frameColor_(other.frameColor_),
      horiAlign_(other.horiAlign_), style_(other.style_), textTransparent_(other.textTransparent_),
      antialias_(other.antialias_)
{
    // The copy shares the same font object, so it takes its own reference to match the
    // destructor's release.
    font_->remember();
}

CParamDisplay::~CParamDisplay()
{
    font_->forget();
}

void CParamDisplay::setValueToStringProc(CParamDisplayValueToStringProc proc, void* userData)
{
    valueToString_ = proc;
    valueToStringUserData_ = userData;
    setDirty(true);
}

void CParamDisplay::setFont(CFontRef newFont)
{
    if (!newFont || newFont == font_) return;
    // The new font is retained before the old one is released.
    newFont->remember();
    font_->forget();
    font_ = newFont;
    setDirty(true);
}

void CParamDisplay::valueToText(char text[256]) const
{
    // The callback receives an empty buffer. Its bool result is not used, so a callback that
    // writes nothing shows no text.
    text[0] = '\0';
    if (valueToString_)
    {
        valueToString_(getValue(), text, valueToStringUserData_);
        text[255] = '\0'; // a careless callback must not run past the buffer
    }
    else
        std::snprintf(text, 256, "%2.2f", static_cast<double>(getValue()));
}

void CParamDisplay::drawBackground(CDrawContext* context)
{
    if (background_)
        background_->draw(context, size_, backOffset_);
    else if (!textTransparent_)
    {
        context->setFillColor(backColor_);
        context->fillRect(size_);
    }
    // The outline is drawn only for the plain style: no frame or 3D bits, no bitmap and no
    // transparency.
    if (!(style_ & (kNoFrame | k3DIn | k3DOut)) && !background_ && !textTransparent_)
    {
        context->setFrameColor(frameColor_);
        context->drawRect(size_);
    }
}

void CParamDisplay::drawText(CDrawContext* context, const char* text)
{
    // An empty text draws nothing, so a callback that leaves the buffer empty also hides the text.
    if ((style_ & kNoTextStyle) || !text || !*text) return;
    context->setFont(font_);
    // The black shadow, one pixel down and right, is drawn first so the real text covers it.
    if (style_ & kShadowText)
    {
        CRect shadow = size_;
        shadow.offset(1, 1);
        context->setFontColor(kBlackCColor);
        context->drawString(text, shadow, horiAlign_, antialias_);
    }
    context->setFontColor(fontColor_);
    context->drawString(text, size_, horiAlign_, antialias_);
}

void CParamDisplay::draw(CDrawContext* context)
{
    if (!(style_ & kNoDrawStyle))
    {
        char text[256];
        valueToText(text);
        drawBackground(context);
        drawText(context, text);
    }
    setDirty(false);
}

bool CParamDisplay::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CParamDisplay") == 0) ||
           CControl::isTypeOf(className);
}
