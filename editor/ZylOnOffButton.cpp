#include "editor/ZylOnOffButton.h"

#include <cmath>

ZylOnOffButton::ZylOnOffButton(const CRect& viewSize, CControlListener* controlListener,
                               int32_t controlTag, CBitmap* strip)
    : COnOffButton(viewSize, controlListener, controlTag, strip, 0)
{
}

ZylOnOffButton::~ZylOnOffButton() = default;

void ZylOnOffButton::draw(CDrawContext* context)
{
    drawFrame(context, frameForValue());
    setDirty(false);
}

CMouseEventResult ZylOnOffButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    if (listener) listener->valueChanged(this);
    // Rounds to the nearer state and flips it; NaN (from a careless host)
    // counts as on and becomes off.
    setValue(std::trunc(getValue() + 0.5f) != 0.0f ? 0.0f : 1.0f);
    if (listener) listener->valueChanged(this);
    endEdit();
    invalid();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
