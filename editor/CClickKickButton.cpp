#include "editor/CClickKickButton.h"

#include <cmath>

CClickKickButton::CClickKickButton(const CRect& viewSize, CControlListener* controlListener,
                                   int32_t controlTag, CCoord frameHeight, CBitmap* strip,
                                   const CPoint& offset)
    : CKickButton(viewSize, controlListener, controlTag, frameHeight, strip, offset)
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
    pressed = 1.0f;
    // Compare against the value before the flip, so the flip always counts
    // as a change and the listener always hears it.
    oldValue = getValue();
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
    pressed = 0.0f;
    invalid();
    endEdit();
    return kMouseEventHandled;
}
