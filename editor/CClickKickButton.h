#pragma once

#include "gui/CKickButton.h"

// The speed button: each press flips the value between 0 and 1 and tells
// the listener at once; the picture shows the button held down while the
// mouse button is, whatever the value.
//
// Window thread, except setValue (any thread, from CControl).
class CClickKickButton : public CKickButton
{
  public:
    // Strip: frame 0 released, frame 1 pressed.
    CClickKickButton(const CRect& size, CControlListener* listener, int32_t tag,
                     CCoord heightOfOneImage, CBitmap* strip, const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;

    // 1 while pressed, else 0.
    int frameForState() const { return pressed_ != 0.0f ? 1 : 0; }
    bool isPressed() const { return pressed_ != 0.0f; }

  private:
    float pressed_ = 0.0f;
};
