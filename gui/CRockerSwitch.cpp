/*
 * Implements a spring-back switch whose value is -1, 0 or +1. The mouse, wheel and keys all go
 * through applyValue, which sets the value and notifies only when the control became dirty. Each
 * press is bracketed by beginEdit and endEdit. The edit starts on mouse-down, on a wheel step or
 * on the first arrow key from rest. It ends when the value returns to 0 on release.
 */
#include "gui/CRockerSwitch.h"

#include "gui/CBitmap.h"
#include "gui/StripFrames.h"

#include <cstring>

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                             CCoord heightOfOneImage, CBitmap* background, const CPoint& offset,
                             int32_t style)
    : CControl(size, listener, tag, background), style_(style)
{
    backOffset_ = offset;
    heightOfOneImage_ = heightOfOneImage;
    // The frame count comes from the strip's height; without a bitmap it is 0.
    subPixmaps_ = background ? stripFrameCount(background->getHeight(), heightOfOneImage) : 0;
    vmin_ = -1.0f;
    vmax_ = 1.0f;
    defaultValue_ = 0.0f;
    setValue(0.0f);
}

void CRockerSwitch::drawFrame(CDrawContext* context, int frame)
{
    drawStripFrame(context, background_, size_, clampFrameIndex(frame, subPixmaps_),
                   heightOfOneImage_, backOffset_);
}

void CRockerSwitch::draw(CDrawContext* context)
{
    const float v = getValue();
    // Values other than exactly -1 or +1 show the resting middle frame.
    drawFrame(context, v == vmin_ ? 0 : (v == vmax_ ? 2 : 1));
    setDirty(false);
}

float CRockerSwitch::sideAt(const CPoint& where) const
{
    if (!size_.pointInside(where)) return 0.0f;
    // The midpoint decides the side. With top 10 and height 20, y below 20 gives vmin_.
    if (style_ & kVertical) return where.y < size_.top + size_.getHeight() / 2 ? vmin_ : vmax_;
    return where.x < size_.left + size_.getWidth() / 2 ? vmin_ : vmax_;
}

void CRockerSwitch::applyValue(float newValue)
{
    setValue(newValue);
    // The listener and a redraw follow only when setValue left the control dirty.
    if (isDirty())
    {
        valueChanged();
        invalid();
    }
}

CMouseEventResult CRockerSwitch::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    // The press is handled as a move, so the pressed half takes effect at once.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CRockerSwitch::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Dragging outside the control sets 0 through sideAt while the button is still held.
    if (buttons & kLButton) applyValue(sideAt(where));
    return kMouseEventHandled;
}

CMouseEventResult CRockerSwitch::onMouseUp(CPoint&, const CButtonState&)
{
    applyValue(0.0f);
    endEdit();
    return kMouseEventHandled;
}

bool CRockerSwitch::onWheel(const CPoint&, float distance, const CButtonState&)
{
    if (distance == 0.0f) return false;
    beginEdit();
    // One wheel step taps the switch: it goes to an end and back to rest within one edit. A
    // positive distance selects +1.
    applyValue(distance > 0 ? vmax_ : vmin_);
    applyValue(0.0f);
    endEdit();
    return true;
}

int32_t CRockerSwitch::onKeyDown(VstKeyCode& keyCode)
{
    if (keyCode.modifier != 0) return -1;
    const bool vertical = (style_ & kVertical) != 0;
    float side = 0.0f;
    if (keyCode.virt == (vertical ? VKEY_UP : VKEY_LEFT))
        side = vmin_;
    else if (keyCode.virt == (vertical ? VKEY_DOWN : VKEY_RIGHT))
        side = vmax_;
    else
        return -1;
    // Key auto-repeat arrives while the value is already off rest, so beginEdit runs only for the
    // first press.
    if (getValue() == 0.0f) beginEdit();
    applyValue(side);
    return 1;
}

int32_t CRockerSwitch::onKeyUp(VstKeyCode& keyCode)
{
    // A key-up ends the edit only when the switch is off rest and the key lies in the
    // VKEY_LEFT..VKEY_DOWN range. Other key-ups are left unhandled.
    if (getValue() == 0.0f || keyCode.virt < VKEY_LEFT || keyCode.virt > VKEY_DOWN) return -1;
    applyValue(0.0f);
    endEdit();
    return 1;
}

bool CRockerSwitch::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CRockerSwitch") == 0) ||
           CControl::isTypeOf(className);
}
