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

CControl::CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener_(listener), tag_(tag), oldValue_(kNeverDrawn)
{
    if (background) setBackground(background);
}

CControl::CControl(const CControl& other)
    : CView(other), listener_(other.listener_), tag_(other.tag_), vmin_(other.vmin_),
      vmax_(other.vmax_), defaultValue_(other.defaultValue_), wheelInc_(other.wheelInc_),
      backOffset_(other.backOffset_), oldValue_(kNeverDrawn), value_(other.getValue())
{
}

float CControl::getValueNormalized() const
{
    const float range = vmax_ - vmin_;
    return range != 0.0f ? (getValue() - vmin_) / range : 0.0f;
}

void CControl::bounceValue()
{
    const float v = getValue();
    if (std::isnan(v) || v < vmin_)
        setValue(vmin_);
    else if (v > vmax_)
        setValue(vmax_);
}

bool CControl::checkDefaultValue(const CButtonState& buttons)
{
    if (buttons.getButtonState() != (kLButton | kControl)) return false;
    beginEdit();
    setValue(getDefaultValue());
    if (isDirty() && listener_) listener_->valueChanged(this);
    endEdit();
    return true;
}

void CControl::valueChanged()
{
    if (listener_) listener_->valueChanged(this);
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
    ++editing_;
    if (listener_) listener_->controlBeginEdit(this);
}

void CControl::endEdit()
{
    if (editing_ > 0) --editing_;
    if (listener_) listener_->controlEndEdit(this);
}

bool CControl::isDirty() const
{
    // Bitwise: a NaN value stays dirty until drawn as NaN, then is clean.
    const float v = getValue();
    return CView::isDirty() || std::memcmp(&v, &oldValue_, sizeof v) != 0;
}

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    if (!state) oldValue_ = getValue();
}

void CControl::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Another thread may set a newer value while this draw runs: remember
    // the one seen before drawing, so a change during the draw leaves the
    // control dirty for the next idle.
    const float seen = getValue();
    CView::drawRect(context, updateRect);
    oldValue_ = seen;
}

bool CControl::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CControl") == 0) || CView::isTypeOf(className);
}
