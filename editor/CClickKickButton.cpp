/*
 * Flips the value between 0 and 1 on each left press and notifies the listener inside one
 * beginEdit/endEdit pair, while the drawn frame follows only whether the mouse is held down.
 */
#include "editor/CClickKickButton.h"

#include <cmath>

CClickKickButton::CClickKickButton(const CRect& size, CControlListener* listener, int32_t tag,
                                   CCoord heightOfOneImage, CBitmap* strip, const CPoint& offset)
    : CKickButton(size, listener, tag, heightOfOneImage, strip, offset)
{
}

void CClickKickButton::draw(CDrawContext* context)
{
    drawFrame(context, frameForState());
    setDirty(false);
}

CMouseEventResult CClickKickButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    pressed_ = 1.0f;
    // Compare against the value before the flip, so the flip always counts
    // as a change and the listener always hears it.
    oldValue_ = getValue();
    // The value is rounded before the test, so 0.6 counts as on and becomes 0, and 0.4 counts as
    // off and becomes 1.
    setValue(std::trunc(getValue() + 0.5f) != 0.0f ? 0.0f : 1.0f);
    valueChanged();
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CClickKickButton::onMouseMoved(CPoint&, const CButtonState&)
{
    return kMouseEventHandled;
}

CMouseEventResult CClickKickButton::onMouseUp(CPoint&, const CButtonState&)
{
    pressed_ = 0.0f;
    invalid();
    endEdit();
    return kMouseEventHandled;
}
