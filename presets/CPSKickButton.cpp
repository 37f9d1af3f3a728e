#include "presets/CPSKickButton.h"

namespace
{
constexpr int kIdleFrame = 0;
constexpr int kHoverFrame = 1;
constexpr int kPressedFrame = 2;
// A Control+double-click on a label asks to clear rather than store.
constexpr float kPressValue = 1.0f;
constexpr float kControlDoubleClickValue = 0.5f;
} // namespace

CPSKickButton::CPSKickButton(const CRect& viewSize, CControlListener* controlListener,
                             int32_t controlTag, CCoord frameHeight, CBitmap* strip,
                             const CPoint& offset, bool onlyOnDoubleClick)
    : CKickButton(viewSize, controlListener, controlTag, frameHeight, strip, offset),
      doubleClickOnly(onlyOnDoubleClick)
{
}

CPSKickButton::~CPSKickButton() = default;

int CPSKickButton::frameForState() const
{
    return pressed ? kPressedFrame : (hovered ? kHoverFrame : kIdleFrame);
}

void CPSKickButton::draw(CDrawContext* context)
{
    drawFrame(context, frameForState());
    setDirty(false);
}

void CPSKickButton::setPressed(bool state)
{
    pressed = state;
    setDirty(true);
}

CMouseEventResult CPSKickButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton) || (doubleClickOnly && !(buttons & kDoubleClick)))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    pressed = true;
    setValue(doubleClickOnly && (buttons & kControl) ? kControlDoubleClickValue : kPressValue);
    // The listener may end in the window closing (the manual's message box,
    // a host reacting to a recalled preset): keep this button alive across
    // the call and leave it alone once it is out of the window.
    SharedPointer<CPSKickButton> hold(this);
    const bool wasAttached = isAttached();
    if (listener) listener->valueChanged(this);
    if (wasAttached && !isAttached()) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CPSKickButton::onMouseUp(CPoint&, const CButtonState&)
{
    setValue(0.0f);
    pressed = false;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CPSKickButton::onMouseEntered(CPoint&, const CButtonState&)
{
    hovered = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CPSKickButton::onMouseExited(CPoint&, const CButtonState&)
{
    hovered = false;
    invalid();
    return kMouseEventHandled;
}
