#pragma once

#include "gui/CControl.h"
#include "gui/IMultiBitmapControl.h"

// A momentary button: the maximum while held down with the pointer over
// it, the minimum otherwise; the listener hears the press value on release
// and then the return to the minimum. Return/Enter press it too.
// Strip: frame 0 up, frame 1 down.
class CKickButton : public CControl, public IMultiBitmapControl
{
  public:
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint());
    // Frames of half the strip's height.
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    int32_t onKeyUp(VstKeyCode& keyCode) override;

    bool isTypeOf(const char* className) const override;

  protected:
    // Draws strip frame k at the control's offset.
    void drawFrame(CDrawContext* context, int frame);

  private:
    bool keyHeld_ = false;
};
