#include "gui/CKickButton.h"

#include "gui/CBitmap.h"
#include "gui/StripFrames.h"

#include <cmath>
#include <cstring>

CKickButton::CKickButton(const CRect& viewSize, CControlListener* controlListener,
                         int32_t controlTag, CCoord frameHeight, CBitmap* strip,
                         const CPoint& offset)
    : CControl(viewSize, controlListener, controlTag, strip)
{
    backOffset = offset;
    heightOfOneImage = frameHeight;
    subPixmaps = strip ? stripFrameCount(strip->getHeight(), frameHeight) : 0;
    setValue(vmin);
}

CKickButton::CKickButton(const CRect& viewSize, CControlListener* controlListener,
                         int32_t controlTag, CBitmap* strip, const CPoint& offset)
    : CKickButton(viewSize, controlListener, controlTag,
                  strip ? std::floor(strip->getHeight() / 2) : 0, strip, offset)
{
}

void CKickButton::drawFrame(CDrawContext* context, int frame)
{
    drawStripFrame(context, background, size, clampFrameIndex(frame, subPixmaps), heightOfOneImage,
                   backOffset);
}

void CKickButton::draw(CDrawContext* context)
{
    drawFrame(context, getValue() == vmax ? 1 : 0);
    setDirty(false);
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (buttons & kLButton)
    {
        setValue(size.pointInside(where) ? vmax : vmin);
        if (isDirty()) invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint&, const CButtonState&)
{
    if (getValue() == vmax)
    {
        // The listener may take the button out of the window (a dialog that
        // ends in the editor closing): then it has nothing left to report.
        SharedPointer<CKickButton> hold(this);
        const bool wasAttached = isAttached();
        valueChanged();
        if (wasAttached && !isAttached())
        {
            setValue(vmin);
            endEdit();
            return kMouseEventHandled;
        }
    }
    setValue(vmin);
    valueChanged();
    if (isDirty()) invalid();
    endEdit();
    return kMouseEventHandled;
}

int32_t CKickButton::onKeyDown(VstKeyCode& keyCode)
{
    if (keyCode.modifier != 0 || (keyCode.virt != VKEY_RETURN && keyCode.virt != VKEY_ENTER))
        return -1;
    if (!keyHeld)
    {
        keyHeld = true;
        beginEdit();
        setValue(vmax);
        invalid();
        valueChanged();
    }
    return 1;
}

int32_t CKickButton::onKeyUp(VstKeyCode& keyCode)
{
    if (!keyHeld || (keyCode.virt != VKEY_RETURN && keyCode.virt != VKEY_ENTER)) return -1;
    keyHeld = false;
    setValue(vmin);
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
