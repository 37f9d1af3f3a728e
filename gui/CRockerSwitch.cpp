#include "gui/CRockerSwitch.h"

#include "gui/CBitmap.h"
#include "gui/StripFrames.h"

#include <cstring>

CRockerSwitch::CRockerSwitch(const CRect& viewSize, CControlListener* controlListener,
                             int32_t controlTag, CCoord frameHeight, CBitmap* strip,
                             const CPoint& offset, int32_t switchStyle)
    : CControl(viewSize, controlListener, controlTag, strip), style(switchStyle)
{
    backOffset = offset;
    heightOfOneImage = frameHeight;
    subPixmaps = strip ? stripFrameCount(strip->getHeight(), frameHeight) : 0;
    vmin = -1.0f;
    vmax = 1.0f;
    defaultValue = 0.0f;
    setValue(0.0f);
}

void CRockerSwitch::drawFrame(CDrawContext* context, int frame)
{
    drawStripFrame(context, background, size, clampFrameIndex(frame, subPixmaps), heightOfOneImage,
                   backOffset);
}

void CRockerSwitch::draw(CDrawContext* context)
{
    const float v = getValue();
    drawFrame(context, v == vmin ? 0 : (v == vmax ? 2 : 1));
    setDirty(false);
}

float CRockerSwitch::sideAt(const CPoint& where) const
{
    if (!size.pointInside(where)) return 0.0f;
    if (style & kVertical) return where.y < size.top + size.getHeight() / 2 ? vmin : vmax;
    return where.x < size.left + size.getWidth() / 2 ? vmin : vmax;
}

void CRockerSwitch::applyValue(float newValue)
{
    setValue(newValue);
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
    return onMouseMoved(where, buttons);
}

CMouseEventResult CRockerSwitch::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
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
    applyValue(distance > 0 ? vmax : vmin);
    applyValue(0.0f);
    endEdit();
    return true;
}

int32_t CRockerSwitch::onKeyDown(VstKeyCode& keyCode)
{
    if (keyCode.modifier != 0) return -1;
    const bool vertical = (style & kVertical) != 0;
    float side = 0.0f;
    if (keyCode.virt == (vertical ? VKEY_UP : VKEY_LEFT))
        side = vmin;
    else if (keyCode.virt == (vertical ? VKEY_DOWN : VKEY_RIGHT))
        side = vmax;
    else
        return -1;
    if (getValue() == 0.0f) beginEdit();
    applyValue(side);
    return 1;
}

int32_t CRockerSwitch::onKeyUp(VstKeyCode& keyCode)
{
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
