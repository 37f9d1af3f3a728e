#include "editor/presetbar/CPSKickButton.h"

namespace
{
constexpr int kIdleFrame = 0;
constexpr int kHoverFrame = 1;
constexpr int kPressedFrame = 2;
// A Control+double-click on a label asks to clear rather than store.
constexpr float kPressValue = 1.0f;
constexpr float kControlDoubleClickValue = 0.5f;
} // namespace

CPSKickButton::CPSKickButton(const CRect& size, CControlListener* listener, int32_t tag,
                             CCoord heightOfOneImage, CBitmap* strip, const CPoint& offset,
                             bool doubleClickOnly)
    : CKickButton(size, listener, tag, heightOfOneImage, strip, offset),
      doubleClickOnly_(doubleClickOnly)
{
}

CPSKickButton::~CPSKickButton() = default;

int CPSKickButton::frameForState() const
{
    return pressed_ ? kPressedFrame : (hovered_ ? kHoverFrame : kIdleFrame);
}

void CPSKickButton::draw(CDrawContext* context)
{
    drawFrame(context, frameForState());
    setDirty(false);
}

void CPSKickButton::setPressed(bool state)
{
    pressed_ = state;
    setDirty(true);
}

CMouseEventResult CPSKickButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton) || (doubleClickOnly_ && !(buttons & kDoubleClick)))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    pressed_ = true;
    setValue(doubleClickOnly_ && (buttons & kControl) ? kControlDoubleClickValue : kPressValue);
    // The listener may end in the window closing (the manual's message box,
    // a host reacting to a recalled preset): keep this button alive across
    // the call and leave it alone once it is out of the window.
    SharedPointer<CPSKickButton> hold(this);
    const bool wasAttached = isAttached();
    if (listener_) listener_->valueChanged(this);
    if (wasAttached && !isAttached()) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CPSKickButton::onMouseUp(CPoint&, const CButtonState&)
{
    setValue(0.0f);
    pressed_ = false;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CPSKickButton::onMouseEntered(CPoint&, const CButtonState&)
{
    hovered_ = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CPSKickButton::onMouseExited(CPoint&, const CButtonState&)
{
    hovered_ = false;
    invalid();
    return kMouseEventHandled;
}
