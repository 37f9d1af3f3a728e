#pragma once

#include "gui/CKickButton.h"

// A load or save arrow of the preset bar. It acts as soon as it goes down:
// a plain right-click sends 0.5 (load in reversed byte order), any other
// press with the left or right button 1. The listener usually starts a file
// selector; the button shows itself pressed during that call (and, held by
// the listener, while the selector stays up) and its value returns to 0
// before the press is over. It lights up under the mouse and ignores
// keys.
//
// Window thread.
class CSaveLoadButton : public CKickButton
{
  public:
    // Strip: frame 0 idle, 1 under the mouse, 2 pressed.
    CSaveLoadButton(const CRect& size, CControlListener* listener, int32_t tag,
                    CCoord heightOfOneImage, CBitmap* strip, const CPoint& offset = CPoint());
    ~CSaveLoadButton() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    int32_t onKeyUp(VstKeyCode& keyCode) override;

    bool isHovered() const { return hovered_; }
    // Keeps the button shown pressed while what its press started goes on
    // after the press (a file dialog that does not block), whatever its value.
    void setHeld(bool state);
    bool isHeld() const { return held_; }
    // The strip frame draw() shows: pressed (value not 0, or held), else
    // hovered, else idle.
    int frameForState() const;

  private:
    bool hovered_ = false;
    bool held_ = false;
};
