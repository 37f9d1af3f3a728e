#include "gui/CParamDisplay.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"

#include <cstdio>
#include <cstring>

CParamDisplay::CParamDisplay(const CRect& viewSize, CBitmap* backgroundBitmap, int32_t displayStyle)
    : CControl(viewSize, nullptr, 0, backgroundBitmap), font(kSystemFont), style(displayStyle)
{
    font->remember();
    setMouseEnabled(false);
}

CParamDisplay::CParamDisplay(const CParamDisplay& other)
    : CControl(other), valueToString(other.valueToString),
      valueToStringUserData(other.valueToStringUserData), font(other.font),
      fontColor(other.fontColor), backColor(other.backColor), frameColor(other.frameColor),
      horiAlign(other.horiAlign), style(other.style), textTransparent(other.textTransparent),
      antialias(other.antialias)
{
    font->remember();
}

CParamDisplay::~CParamDisplay()
{
    font->forget();
}

void CParamDisplay::setValueToStringProc(CParamDisplayValueToStringProc proc, void* userData)
{
    valueToString = proc;
    valueToStringUserData = userData;
    setDirty(true);
}

void CParamDisplay::setFont(CFontRef newFont)
{
    if (!newFont || newFont == font) return;
    newFont->remember();
    font->forget();
    font = newFont;
    setDirty(true);
}

void CParamDisplay::valueToText(char text[256]) const
{
    text[0] = '\0';
    if (valueToString)
    {
        valueToString(getValue(), text, valueToStringUserData);
        text[255] = '\0'; // a careless callback must not run past the buffer
    }
    else
        std::snprintf(text, 256, "%2.2f", static_cast<double>(getValue()));
}

void CParamDisplay::drawBackground(CDrawContext* context)
{
    if (background)
        background->draw(context, size, backOffset);
    else if (!textTransparent)
    {
        context->setFillColor(backColor);
        context->fillRect(size);
    }
    if (!(style & (kNoFrame | k3DIn | k3DOut)) && !background && !textTransparent)
    {
        context->setFrameColor(frameColor);
        context->drawRect(size);
    }
}

void CParamDisplay::drawText(CDrawContext* context, const char* text)
{
    if ((style & kNoTextStyle) || !text || !*text) return;
    context->setFont(font);
    if (style & kShadowText)
    {
        CRect shadow = size;
        shadow.offset(1, 1);
        context->setFontColor(kBlackCColor);
        context->drawString(text, shadow, horiAlign, antialias);
    }
    context->setFontColor(fontColor);
    context->drawString(text, size, horiAlign, antialias);
}

void CParamDisplay::draw(CDrawContext* context)
{
    if (!(style & kNoDrawStyle))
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
