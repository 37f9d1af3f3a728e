#pragma once

#include "gui/CKickButton.h"

// A preset-bar button that acts as soon as it goes down (store/recall A and
// B, the manual, and the BANK and PRESET labels). It lights up under the
// mouse. A double-click-only button ignores single clicks, so a stray click
// on a label cannot store or clear a default: a double-click sends 1, a
// Control+double-click 0.5.
//
// Window thread.
class CPSKickButton : public CKickButton
{
  public:
    // Strip: frame 0 idle, 1 under the mouse, 2 pressed.
    CPSKickButton(const CRect& size, CControlListener* listener, int32_t tag,
                  CCoord heightOfOneImage, CBitmap* strip, const CPoint& offset,
                  bool doubleClickOnly);
    ~CPSKickButton() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;

    // Shows the button released again when its mouse-up went elsewhere (a
    // message box took the mouse during the listener call).
    void setPressed(bool state);
    bool isPressed() const { return pressed_; }
    bool isHovered() const { return hovered_; }
    bool isDoubleClickOnly() const { return doubleClickOnly_; }
    // The strip frame draw() shows: pressed, else hovered, else idle.
    int frameForState() const;

  private:
    bool hovered_ = false;
    bool pressed_ = false;
    bool doubleClickOnly_;
};
