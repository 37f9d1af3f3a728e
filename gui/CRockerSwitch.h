#pragma once

#include "gui/CControl.h"
#include "gui/IMultiBitmapControl.h"

enum CSwitchStyle : int32_t
{
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
};

// A two-sided step switch resting in the middle: -1 while the left (or
// upper) half is held, +1 for the right (or lower) half, 0 on release. The
// listener hears each change. Strip: frame 0 at -1, 1 at rest, 2 at +1.
class CRockerSwitch : public CControl, public IMultiBitmapControl
{
  public:
    CRockerSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                  CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(),
                  int32_t style = kHorizontal);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    int32_t onKeyUp(VstKeyCode& keyCode) override;

    int32_t getStyle() const { return style_; }
    bool isTypeOf(const char* className) const override;

  protected:
    void drawFrame(CDrawContext* context, int frame);
    // -1 or +1 for a point on the control, 0 outside.
    float sideAt(const CPoint& where) const;
    void applyValue(float newValue);

    int32_t style_;
};
