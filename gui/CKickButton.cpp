/*
 * A momentary button that shows strip frame 1 while its value equals the maximum and frame 0
 * otherwise. A mouse press or a Return/Enter press is wrapped in beginEdit and endEdit and reports
 * the pressed value and then the return to the minimum through valueChanged. keyHeld_ makes
 * repeated key-downs before the key-up report nothing further.
 */
#include "gui/CKickButton.h"

#include "gui/CBitmap.h"
#include "gui/StripFrames.h"

#include <cmath>
#include <cstring>

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32_t tag,
                         CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background)
{
    backOffset_ = offset;
    heightOfOneImage_ = heightOfOneImage;
    // No bitmap gives a frame count of zero.
    subPixmaps_ = background ? stripFrameCount(background->getHeight(), heightOfOneImage) : 0;
    setValue(vmin_);
}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32_t tag,
                         CBitmap* background, const CPoint& offset)
    : CKickButton(size, listener, tag, background ? std::floor(background->getHeight() / 2) : 0,
                  background, offset)
{
}

void CKickButton::drawFrame(CDrawContext* context, int frame)
{
    drawStripFrame(context, background_, size_, clampFrameIndex(frame, subPixmaps_),
                   heightOfOneImage_, backOffset_);
}

void CKickButton::draw(CDrawContext* context)
{
    drawFrame(context, getValue() == vmax_ ? 1 : 0);
    setDirty(false);
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    // The press takes effect through the move handler, which sets the value from where the pointer
    // is.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (buttons & kLButton)
    {
        // Dragging off the button lifts it and dragging back presses it again, redrawing only when
        // the value changed.
        setValue(size_.pointInside(where) ? vmax_ : vmin_);
        if (isDirty()) invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint&, const CButtonState&)
{
    if (getValue() == vmax_)
    {
        // The listener may take the button out of the window (a dialog that
        // ends in the editor closing): then it has nothing left to report.
        SharedPointer<CKickButton> hold(this);
        const bool wasAttached = isAttached();
        valueChanged();
        if (wasAttached && !isAttached())
        {
            setValue(vmin_);
            endEdit();
            return kMouseEventHandled;
        }
    }
    // A release with the pointer off the button has its value at the minimum already, so the
    // listener hears only this call.
    setValue(vmin_);
    valueChanged();
    if (isDirty()) invalid();
    endEdit();
    return kMouseEventHandled;
}

int32_t CKickButton::onKeyDown(VstKeyCode& keyCode)
{
    // Any modifier, or any key besides Return and Enter, is left unused.
    if (keyCode.modifier != 0 || (keyCode.virt != VKEY_RETURN && keyCode.virt != VKEY_ENTER))
        return -1;
    if (!keyHeld_)
    {
        keyHeld_ = true;
        beginEdit();
        setValue(vmax_);
        invalid();
        valueChanged();
    }
    return 1;
}

int32_t CKickButton::onKeyUp(VstKeyCode& keyCode)
{
    if (!keyHeld_ || (keyCode.virt != VKEY_RETURN && keyCode.virt != VKEY_ENTER)) return -1;
    keyHeld_ = false;
    setValue(vmin_);
    invalid();
    valueChanged();
    endEdit();
    return 1;
}

bool CKickButton::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CKickButton") == 0) ||
           CControl::isTypeOf(className);
}
