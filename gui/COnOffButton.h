#pragma once

#include "gui/CControl.h"

// A toggle: each left click flips between minimum and maximum. Strip: the
// upper half off, the lower half on. Return/Enter toggle too.
class COnOffButton : public CControl
{
  public:
    COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                 int32_t style = 0);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;

    int32_t getStyle() const { return style_; }
    // 0 off, 1 on.
    int frameIndex() const;

    bool isTypeOf(const char* className) const override;

  protected:
    void drawFrame(CDrawContext* context, int frame);
    void toggle();

    int32_t style_;
};
