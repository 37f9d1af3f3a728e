#include "gui/CControl.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Not a value a control can hold after bounceValue: a fresh control starts
// dirty.
constexpr float kNeverDrawn = std::numeric_limits<float>::lowest();
} // namespace

CControl::CControl(const CRect& viewSize, CControlListener* controlListener, int32_t controlTag,
                   CBitmap* backgroundBitmap)
    : CView(viewSize), listener(controlListener), tag(controlTag), oldValue(kNeverDrawn)
{
    if (backgroundBitmap) setBackground(backgroundBitmap);
}

CControl::CControl(const CControl& other)
    : CView(other), listener(other.listener), tag(other.tag), vmin(other.vmin), vmax(other.vmax),
      defaultValue(other.defaultValue), wheelInc(other.wheelInc), backOffset(other.backOffset),
      oldValue(kNeverDrawn), value(other.getValue())
{
}

float CControl::getValueNormalized() const
{
    const float range = vmax - vmin;
    return range != 0.0f ? (getValue() - vmin) / range : 0.0f;
}

void CControl::bounceValue()
{
    const float v = getValue();
    if (std::isnan(v) || v < vmin)
        setValue(vmin);
    else if (v > vmax)
        setValue(vmax);
}

bool CControl::checkDefaultValue(const CButtonState& buttons)
{
    if (buttons.getButtonState() != (kLButton | kControl)) return false;
    beginEdit();
    setValue(getDefaultValue());
    if (isDirty() && listener) listener->valueChanged(this);
    endEdit();
    return true;
}

void CControl::valueChanged()
{
    if (listener) listener->valueChanged(this);
}

void CControl::applyWheelStep(float step)
{
    setValue(getValue() + step);
    bounceValue();
    if (isDirty())
    {
        invalid();
        beginEdit();
        valueChanged();
        endEdit();
    }
}

void CControl::beginEdit()
{
    ++editing;
    if (listener) listener->controlBeginEdit(this);
}

void CControl::endEdit()
{
    if (editing > 0) --editing;
    if (listener) listener->controlEndEdit(this);
}

bool CControl::isDirty() const
{
    // Bitwise: a NaN value stays dirty until drawn as NaN, then is clean.
    const float v = getValue();
    return CView::isDirty() || std::memcmp(&v, &oldValue, sizeof v) != 0;
}

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    if (!state) oldValue = getValue();
}

void CControl::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Another thread may set a newer value while this draw runs: remember
    // the one seen before drawing, so a change during the draw leaves the
    // control dirty for the next idle.
    const float seen = getValue();
    CView::drawRect(context, updateRect);
    oldValue = seen;
}

bool CControl::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CControl") == 0) || CView::isTypeOf(className);
}
