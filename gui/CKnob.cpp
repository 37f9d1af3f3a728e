#include "gui/CKnob.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace
{
// The pointer sweeps 270 degrees from bottom left to bottom right.
constexpr float kDefaultStartAngle = 3.0f * std::numbers::pi_v<float> / 4.0f;
constexpr float kDefaultRangeAngle = 3.0f * std::numbers::pi_v<float> / 2.0f;
} // namespace

CKnob::CKnob(const CRect& viewSize, CControlListener* controlListener, int32_t controlTag,
             CBitmap* backgroundBitmap, CBitmap* handleBitmap, const CPoint& offset)
    : CControl(viewSize, controlListener, controlTag, backgroundBitmap), handle(handleBitmap),
      startAngle(kDefaultStartAngle), rangeAngle(kDefaultRangeAngle)
{
    backOffset = offset;
    wheelInc = 0.01f;
    if (handle) handle->remember();
}

CKnob::CKnob(const CKnob& other)
    : CControl(other), handle(other.handle), zoomFactor(other.zoomFactor),
      startAngle(other.startAngle), rangeAngle(other.rangeAngle), linearRange(other.linearRange)
{
    if (handle) handle->remember();
}

CKnob::~CKnob()
{
    if (handle) handle->forget();
}

void CKnob::draw(CDrawContext* context)
{
    if (background) background->draw(context, size, backOffset);
    const double angle = startAngle + getValueNormalized() * rangeAngle;
    const double cx = size.left + size.getWidth() / 2;
    const double cy = size.top + size.getHeight() / 2;
    const double radius = std::min(size.getWidth(), size.getHeight()) / 2 - 2;
    context->drawLine(CPoint(cx, cy),
                      CPoint(cx + radius * std::cos(angle), cy + radius * std::sin(angle)));
    setDirty(false);
}

float CKnob::valueFromPoint(const CPoint& where) const
{
    const double dx = where.x - (size.left + size.getWidth() / 2);
    const double dy = where.y - (size.top + size.getHeight() / 2);
    double angle = std::atan2(dy, dx);
    // Unwrap so the dead zone at the bottom splits between the two ends.
    const double gapCentre = startAngle - (2 * std::numbers::pi - rangeAngle) / 2;
    while (angle < gapCentre)
        angle += 2 * std::numbers::pi;
    while (angle >= gapCentre + 2 * std::numbers::pi)
        angle -= 2 * std::numbers::pi;
    const double fraction = std::clamp((angle - startAngle) / rangeAngle, 0.0, 1.0);
    return static_cast<float>(vmin + fraction * (vmax - vmin));
}

CCoord CKnob::dragRange(const CButtonState& buttons) const
{
    return (buttons & kShift) ? linearRange * zoomFactor : linearRange;
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    if (checkDefaultValue(buttons))
    {
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    CFrame* frame = getFrame();
    dragMode = frame ? frame->getKnobMode() : kCircularMode;
    firstPoint = where;
    entryValue = getValue();
    dragButtons = buttons;
    valuePerPixel = static_cast<float>((vmax - vmin) / dragRange(buttons));
    lastAngleValue = valueFromPoint(where);
    if (dragMode == kCircularMode) return onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint&, const CButtonState&)
{
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventHandled;
    if (dragMode == kLinearMode)
    {
        const float distance =
            static_cast<float>((where.x - firstPoint.x) + (firstPoint.y - where.y));
        if (buttons != dragButtons)
        {
            // Re-base so the value under the pointer does not jump when Shift
            // changes mid-drag.
            const float newPerPixel = static_cast<float>((vmax - vmin) / dragRange(buttons));
            entryValue += (valuePerPixel - newPerPixel) * distance;
            valuePerPixel = newPerPixel;
            dragButtons = buttons;
        }
        setValue(entryValue + distance * valuePerPixel);
    }
    else if (dragMode == kRelativCircularMode)
    {
        const float now = valueFromPoint(where);
        float step = now - lastAngleValue;
        if (buttons & kShift) step /= zoomFactor;
        lastAngleValue = now;
        setValue(getValue() + step);
    }
    else
        setValue(valueFromPoint(where));
    bounceValue();
    if (isDirty())
    {
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

bool CKnob::onWheel(const CPoint&, float distance, const CButtonState& buttons)
{
    float step = distance * wheelInc;
    if (buttons & kShift) step /= zoomFactor;
    applyWheelStep(step);
    return true;
}

int32_t CKnob::onKeyDown(VstKeyCode& keyCode)
{
    if (keyCode.modifier & ~MODIFIER_SHIFT) return -1;
    float step = 0;
    switch (keyCode.virt)
    {
    case VKEY_UP:
    case VKEY_RIGHT:
        step = wheelInc;
        break;
    case VKEY_DOWN:
    case VKEY_LEFT:
        step = -wheelInc;
        break;
    default:
        return -1;
    }
    if (keyCode.modifier & MODIFIER_SHIFT) step /= zoomFactor;
    applyWheelStep(step);
    return 1;
}

bool CKnob::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CKnob") == 0) || CControl::isTypeOf(className);
}
