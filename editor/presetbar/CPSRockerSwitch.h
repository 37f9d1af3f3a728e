#pragma once

#include "gui/CRockerSwitch.h"

// The previous/next rocker of the preset bar (and the MIDI channel
// rocker): a press on the left half sends -1, on the right half +1, at
// once; the release returns to 0 silently. Each half lights up under the
// mouse; while held, the pressed side stays shown wherever the mouse goes.
//
// Window thread.
class CPSRockerSwitch : public CRockerSwitch
{
  public:
    // Strip: frame 0 idle, 1 left half under the mouse, 2 right half under
    // the mouse, 3 left pressed, 4 right pressed.
    CPSRockerSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                    CCoord heightOfOneImage, CBitmap* strip, const CPoint& offset = CPoint(),
                    int32_t style = kHorizontal);
    ~CPSRockerSwitch() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;

    // -1 left half under the mouse, +1 right half, 0 outside.
    int getHover() const { return hover_; }
    // The strip frame draw() shows: the pressed side, else the hovered
    // half, else idle.
    int frameForState() const;

  private:
    // -1 left of the horizontal centre, +1 on it or right of it.
    int sideOf(const CPoint& where) const;

    int hover_ = 0;
};
