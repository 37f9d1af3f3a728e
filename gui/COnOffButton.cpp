#include "gui/COnOffButton.h"

#include "gui/CBitmap.h"
#include "gui/StripFrames.h"

#include <cmath>
#include <cstring>

COnOffButton::COnOffButton(const CRect& viewSize, CControlListener* controlListener,
                           int32_t controlTag, CBitmap* strip, int32_t buttonStyle)
    : CControl(viewSize, controlListener, controlTag, strip), style(buttonStyle)
{
}

int COnOffButton::frameIndex() const
{
    return getValue() == vmax ? 1 : 0;
}

void COnOffButton::drawFrame(CDrawContext* context, int frame)
{
    if (!background) return;
    const CCoord half = std::floor(background->getHeight() / 2);
    drawStripFrame(context, background, size, clampFrameIndex(frame, 2), half, backOffset);
}

void COnOffButton::draw(CDrawContext* context)
{
    drawFrame(context, frameIndex());
    setDirty(false);
}

void COnOffButton::toggle()
{
    setValue(getValue() == vmax ? vmin : vmax);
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
