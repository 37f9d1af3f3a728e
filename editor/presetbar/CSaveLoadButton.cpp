#include "editor/presetbar/CSaveLoadButton.h"

namespace
{
constexpr int kIdleFrame = 0;
constexpr int kHoverFrame = 1;
constexpr int kPressedFrame = 2;
constexpr float kPressValue = 1.0f;
// A plain right-click asks for the reversed byte order.
constexpr float kRightClickValue = 0.5f;
} // namespace

CSaveLoadButton::CSaveLoadButton(const CRect& size, CControlListener* listener, int32_t tag,
                                 CCoord heightOfOneImage, CBitmap* strip, const CPoint& offset)
    : CKickButton(size, listener, tag, heightOfOneImage, strip, offset)
{
}

CSaveLoadButton::~CSaveLoadButton() = default;

int CSaveLoadButton::frameForState() const
{
    return getValue() != 0.0f || held_ ? kPressedFrame : (hovered_ ? kHoverFrame : kIdleFrame);
}

void CSaveLoadButton::setHeld(bool state)
{
    if (held_ == state) return;
    held_ = state;
    invalid();
}

void CSaveLoadButton::draw(CDrawContext* context)
{
    drawFrame(context, frameForState());
    setDirty(false);
}

CMouseEventResult CSaveLoadButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & (kLButton | kRButton)) || !listener_) return kMouseEventNotHandled;
    setValue(buttons.getButtonState() == kRButton ? kRightClickValue : kPressValue);
    // The listener runs a file selector, and the host may close the editor
    // meanwhile: keep this button alive across the call and leave it alone
    // once it is out of the window.
    SharedPointer<CSaveLoadButton> hold(this);
    const bool wasAttached = isAttached();
    listener_->valueChanged(this);
    if (wasAttached && !isAttached()) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    setValue(0.0f);
    invalid();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CSaveLoadButton::onMouseEntered(CPoint&, const CButtonState&)
{
    hovered_ = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CSaveLoadButton::onMouseExited(CPoint&, const CButtonState&)
{
    hovered_ = false;
    invalid();
    return kMouseEventHandled;
}

int32_t CSaveLoadButton::onKeyDown(VstKeyCode&)
{
    return -1;
}

int32_t CSaveLoadButton::onKeyUp(VstKeyCode&)
{
    return -1;
}
