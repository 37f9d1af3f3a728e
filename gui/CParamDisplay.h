#pragma once

#include "gui/CControl.h"
#include "gui/CFontDesc.h"

// Writes the text for a value into a 256-byte buffer that is empty on
// entry. The result is for the caller's own use.
using CParamDisplayValueToStringProc = bool (*)(float value, char utf8String[256], void* userData);

enum CParamDisplayStyle : int32_t
{
    k3DIn = 1 << 0,
    k3DOut = 1 << 1,
    kNoFrame = 1 << 2,
    kShadowText = 1 << 3,
    kPopupStyle = 1 << 9,
    kCheckStyle = 1 << 10,
    kNoTextStyle = 1 << 11,
    kNoDrawStyle = 1 << 12,
};

// Shows a value as text over a background (the bitmap at the control's
// offset, or a colour). Takes no input.
class CParamDisplay : public CControl
{
  public:
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);
    CParamDisplay(const CParamDisplay& other);
    ~CParamDisplay() override;

    void draw(CDrawContext* context) override;
    // The text draw() shows for the current value.
    virtual void valueToText(char text[256]) const;

    void setValueToStringProc(CParamDisplayValueToStringProc proc, void* userData = nullptr);
    void setFont(CFontRef newFont);
    CFontRef getFont() const { return font_; }
    void setFontColor(const CColor& color) { fontColor_ = color; }
    CColor getFontColor() const { return fontColor_; }
    void setBackColor(const CColor& color) { backColor_ = color; }
    CColor getBackColor() const { return backColor_; }
    void setFrameColor(const CColor& color) { frameColor_ = color; }
    CColor getFrameColor() const { return frameColor_; }
    void setHoriAlign(CHoriTxtAlign align) { horiAlign_ = align; }
    CHoriTxtAlign getHoriAlign() const { return horiAlign_; }
    void setStyle(int32_t newStyle) { style_ = newStyle; }
    int32_t getStyle() const { return style_; }
    void setTextTransparency(bool transparent) { textTransparent_ = transparent; }
    void setAntialias(bool state) { antialias_ = state; }

    bool isTypeOf(const char* className) const override;

  protected:
    void drawBackground(CDrawContext* context);
    void drawText(CDrawContext* context, const char* text);

    CParamDisplayValueToStringProc valueToString_ = nullptr;
    void* valueToStringUserData_ = nullptr;
    CFontRef font_;
    CColor fontColor_ = kWhiteCColor;
    CColor backColor_ = kBlackCColor;
    CColor frameColor_ = kBlackCColor;
    CHoriTxtAlign horiAlign_ = kCenterText;
    int32_t style_;
    bool textTransparent_ = false;
    bool antialias_ = true;
};
