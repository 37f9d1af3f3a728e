#include "editor/ZylOnOffButton.h"

#include <cmath>

ZylOnOffButton::ZylOnOffButton(const CRect& size, CControlListener* listener, int32_t tag,
                               CBitmap* strip)
    : COnOffButton(size, listener, tag, strip, 0)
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
    if (listener_) listener_->valueChanged(this);
    // Rounds to the nearer state and flips it; NaN (from a careless host)
    // counts as on and becomes off.
    setValue(std::trunc(getValue() + 0.5f) != 0.0f ? 0.0f : 1.0f);
    if (listener_) listener_->valueChanged(this);
    endEdit();
    invalid();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
