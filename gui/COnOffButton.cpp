/*
 * A two-state button whose bitmap strip holds an off frame and an on frame, one above the other. A
 * left click or a plain Return/Enter calls toggle. toggle flips the value between the ends and
 * notifies the listener inside a begin/end edit bracket.
 */
#include "gui/COnOffButton.h"

#include "gui/CBitmap.h"
#include "gui/StripFrames.h"

#include <cmath>
#include <cstring>

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, int32_t tag,
                           CBitmap* background, int32_t style)
    : CControl(size, listener, tag, background), style_(style)
{
}

int COnOffButton::frameIndex() const
{
    // Only a value exactly at the maximum counts as on. Anything else, including values between
    // the ends, shows the off frame.
    return getValue() == vmax_ ? 1 : 0;
}

void COnOffButton::drawFrame(CDrawContext* context, int frame)
{
    if (!background_) return;
    // Each frame is half the strip's height, rounded down. A 41-pixel strip gives 20-pixel frames.
    const CCoord half = std::floor(background_->getHeight() / 2);
    drawStripFrame(context, background_, size_, clampFrameIndex(frame, 2), half, backOffset_);
}

void COnOffButton::draw(CDrawContext* context)
{
    drawFrame(context, frameIndex());
    setDirty(false);
}

void COnOffButton::toggle()
{
    // The value is set and the control invalidated before valueChanged, so the listener already
    // sees the new value.
    setValue(getValue() == vmax_ ? vmin_ : vmax_);
    invalid();
    beginEdit();
    valueChanged();
    endEdit();
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    toggle();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int32_t COnOffButton::onKeyDown(VstKeyCode& keyCode)
{
    // Returning -1 leaves the key unhandled. Any modifier does too, so only a bare Return or Enter
    // toggles.
    if (keyCode.modifier != 0 || (keyCode.virt != VKEY_RETURN && keyCode.virt != VKEY_ENTER))
        return -1;
    toggle();
    return 1;
}

bool COnOffButton::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "COnOffButton") == 0) ||
           CControl::isTypeOf(className);
}
