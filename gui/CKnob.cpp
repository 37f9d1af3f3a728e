/*
 * A round control that turns drags, the wheel and arrow keys into a value. onMouseDown records the
 * drag mode from the frame, the start point, the value and the value per pixel; onMouseMoved then
 * maps the linear distance, the change in angle or the absolute angle to a value, applies
 * bounceValue, and tells the listener only when the value changed. The knob holds a reference on
 * the handle bitmap from construction until destruction.
 */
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

CKnob::CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
             CBitmap* handle, const CPoint& offset)
    : CControl(size, listener, tag, background), handle_(handle), startAngle_(kDefaultStartAngle),
      rangeAngle_(kDefaultRangeAngle)
{
    backOffset_ = offset;
    // Each wheel unit or arrow press moves the value by 0.01 before the Shift reduction.
    wheelInc_ = 0.01f;
    if (handle_) handle_->remember();
}

// The copy takes its own reference on the shared handle, balanced by the destructor; the drag
// state starts fresh.
CKnob::CKnob(const CKnob& other)
    : CControl(other), handle_(other.handle_), zoomFactor_(other.zoomFactor_),
      startAngle_(other.startAngle_), rangeAngle_(other.rangeAngle_),
      linearRange_(other.linearRange_)
{
    if (handle_) handle_->remember();
}

CKnob::~CKnob()
{
    if (handle_) handle_->forget();
}

void CKnob::draw(CDrawContext* context)
{
    if (background_) background_->draw(context, size_, backOffset_);
    // With the default angles a normalized value of 0.5 gives 3π/4 + 0.75π = 3π/2, a pointer
    // straight up, since screen y grows downward.
    const double angle = startAngle_ + getValueNormalized() * rangeAngle_;
    const double cx = size_.left + size_.getWidth() / 2;
    const double cy = size_.top + size_.getHeight() / 2;
    // Two pixels inside the smaller half side, so the line stays within the bounds.
    const double radius = std::min(size_.getWidth(), size_.getHeight()) / 2 - 2;
    context->drawLine(CPoint(cx, cy),
                      CPoint(cx + radius * std::cos(angle), cy + radius * std::sin(angle)));
    setDirty(false);
}

float CKnob::valueFromPoint(const CPoint& where) const
{
    const double dx = where.x - (size_.left + size_.getWidth() / 2);
    const double dy = where.y - (size_.top + size_.getHeight() / 2);
    double angle = std::atan2(dy, dx);
    // Unwrap so the dead zone at the bottom splits between the two ends.
    const double gapCentre = startAngle_ - (2 * std::numbers::pi - rangeAngle_) / 2;
    while (angle < gapCentre)
        angle += 2 * std::numbers::pi;
    while (angle >= gapCentre + 2 * std::numbers::pi)
        angle -= 2 * std::numbers::pi;
    const double fraction = std::clamp((angle - startAngle_) / rangeAngle_, 0.0, 1.0);
    return static_cast<float>(vmin_ + fraction * (vmax_ - vmin_));
}

CCoord CKnob::dragRange(const CButtonState& buttons) const
{
    // Shift stretches the drag: 200 pixels × 10 = 2000 pixels for the whole range.
    return (buttons & kShift) ? linearRange_ * zoomFactor_ : linearRange_;
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    // A click that checkDefaultValue accepts ends the edit at once and asks the frame for no moves
    // or release.
    if (checkDefaultValue(buttons))
    {
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    CFrame* frame = getFrame();
    dragMode_ = frame ? frame->getKnobMode() : kCircularMode;
    firstPoint_ = where;
    entryValue_ = getValue();
    dragButtons_ = buttons;
    // E.g. a 0..1 range over 200 pixels gives 0.005 per pixel.
    valuePerPixel_ = static_cast<float>((vmax_ - vmin_) / dragRange(buttons));
    lastAngleValue_ = valueFromPoint(where);
    // Circular mode jumps to the clicked angle at once; the other modes wait for movement.
    if (dragMode_ == kCircularMode) return onMouseMoved(where, buttons);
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
    if (dragMode_ == kLinearMode)
    {
        // Right and up both count as positive: 10 pixels right and 5 down add up to 5.
        const float distance =
            static_cast<float>((where.x - firstPoint_.x) + (firstPoint_.y - where.y));
        if (buttons != dragButtons_)
        {
            // Re-base so the value under the pointer does not jump when Shift
            // changes mid-drag.
            const float newPerPixel = static_cast<float>((vmax_ - vmin_) / dragRange(buttons));
            // E.g. entry 0.2 at 0.005 per pixel and 40 pixels gives 0.4; pressing Shift (0.0005
            // per pixel) moves the entry to 0.2 + 0.0045 × 40 = 0.38, so 0.38 + 40 × 0.0005 is
            // still 0.4.
            entryValue_ += (valuePerPixel_ - newPerPixel) * distance;
            valuePerPixel_ = newPerPixel;
            dragButtons_ = buttons;
        }
        setValue(entryValue_ + distance * valuePerPixel_);
    }
    else if (dragMode_ == kRelativCircularMode)
    {
        const float now = valueFromPoint(where);
        // Relative mode adds only the change in angle since the last event, so the value does not
        // jump to the pointer.
        float step = now - lastAngleValue_;
        if (buttons & kShift) step /= zoomFactor_;
        lastAngleValue_ = now;
        setValue(getValue() + step);
    }
    else
        setValue(valueFromPoint(where));
    bounceValue();
    // The listener and a redraw happen only when the value actually changed.
    if (isDirty())
    {
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

bool CKnob::onWheel(const CPoint&, float distance, const CButtonState& buttons)
{
    float step = distance * wheelInc_;
    if (buttons & kShift) step /= zoomFactor_;
    applyWheelStep(step);
    // Always reports the wheel as used, so it never passes on to views behind the knob.
    return true;
}

int32_t CKnob::onKeyDown(VstKeyCode& keyCode)
{
    // Any modifier besides Shift leaves the key unused.
    if (keyCode.modifier & ~MODIFIER_SHIFT) return -1;
    float step = 0;
    switch (keyCode.virt)
    {
    case VKEY_UP:
    case VKEY_RIGHT:
        step = wheelInc_;
        break;
    case VKEY_DOWN:
    case VKEY_LEFT:
        step = -wheelInc_;
        break;
    default:
        return -1;
    }
    if (keyCode.modifier & MODIFIER_SHIFT) step /= zoomFactor_;
    applyWheelStep(step);
    return 1;
}

bool CKnob::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CKnob") == 0) || CControl::isTypeOf(className);
}
