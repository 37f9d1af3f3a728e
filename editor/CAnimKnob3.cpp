#include "editor/CAnimKnob3.h"

#include "gui/StripFrames.h"

#include <cmath>

namespace
{
// One wheel event may report a fraction of a notch (smooth-scrolling
// devices) or several at once: anything beyond a tenth counts as exactly
// one notch, smaller movements keep their size.
constexpr float kWholeNotchThreshold = 0.1f;
// With dragScale 1 a drag of this many pixels sweeps the whole range.
constexpr float kPixelsPerDragScale = 1000.0f;
} // namespace

CAnimKnob3::CAnimKnob3(const CRect& size, CControlListener* listener, int32_t tag,
                       int32_t subPixmaps, CCoord heightOfOneImage, CBitmap* strip,
                       const CPoint& offset, int32_t stepCount, float stepRangeStart,
                       float stepRangeEnd)
    : CAnimKnob(size, listener, tag, subPixmaps, heightOfOneImage, strip, offset),
      stepCount_(stepCount), stepRangeStart_(stepRangeStart), stepRangeEnd_(stepRangeEnd)
{
}

CAnimKnob3::~CAnimKnob3() = default;

int CAnimKnob3::frameIndex() const
{
    // A value from the host may lie outside the range or be NaN: it shows
    // at the nearer end (NaN at the start), never beyond the strip.
    float value = getValueNormalized();
    if (!(value > 0.0f))
        value = 0.0f;
    else if (value > 1.0f)
        value = 1.0f;
    float position = value;
    if (stepCount_ > 1)
    {
        const float lastDetent = static_cast<float>(stepCount_ - 1);
        const float detent = std::trunc(lastDetent * value + 0.5f);
        position = detent / lastDetent * (stepRangeEnd_ - stepRangeStart_) + stepRangeStart_;
    }
    else if (stepCount_ == 1)
        position = stepRangeStart_; // a single detent: no range to spread over
    if (!(position > 0.0f)) return 0;
    return clampFrameIndex(static_cast<float>(subPixmaps_ - 1) * position + 0.5f, subPixmaps_);
}

void CAnimKnob3::draw(CDrawContext* context)
{
    drawStripFrame(context, background_, size_, frameIndex(), heightOfOneImage_, backOffset_);
    setDirty(false);
}

float CAnimKnob3::pixelsForFullRange(const CButtonState& buttons) const
{
    const float range = dragScale_ * kPixelsPerDragScale;
    return (buttons & kShift) ? fineDragFactor_ * range : range;
}

CMouseEventResult CAnimKnob3::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton) || !listener_) return kMouseEventNotHandled;
    beginEdit();
    if (buttons & (kControl | kDoubleClick))
    {
        setValue(getDefaultValue());
        if (isDirty() && listener_) listener_->valueChanged(this);
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    dragStartValue_ = getValue();
    dragButtons_ = buttons;
    dragRangePixels_ = pixelsForFullRange(buttons);
    dragStartPoint_ = where;
    valuePerPixel_ = (vmax_ - vmin_) / dragRangePixels_;
    return onMouseMoved(where, buttons);
}

CMouseEventResult CAnimKnob3::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventHandled;
    // Right and up both turn the knob up; a pixel of either counts the same.
    const float distance =
        static_cast<float>((where.x - dragStartPoint_.x) + (dragStartPoint_.y - where.y));
    if (buttons != dragButtons_)
    {
        // Shift pressed or released mid-drag: re-base the start value so the
        // value under the pointer does not jump, then go on at the new rate.
        dragRangePixels_ = pixelsForFullRange(buttons);
        const float newPerPixel = (vmax_ - vmin_) / dragRangePixels_;
        dragStartValue_ += (valuePerPixel_ - newPerPixel) * distance;
        valuePerPixel_ = newPerPixel;
        dragButtons_ = buttons;
    }
    setValue(dragStartValue_ + distance * valuePerPixel_);
    bounceValue();
    if (isDirty())
    {
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

bool CAnimKnob3::onWheel(const CPoint&, float distance, const CButtonState& buttons)
{
    float notches = distance;
    if (notches > kWholeNotchThreshold)
        notches = 1.0f;
    else if (notches < -kWholeNotchThreshold)
        notches = -1.0f;
    float step = notches * wheelStep_;
    if (buttons & kShift) step *= wheelFineFactor_;
    applyWheelStep(step);
    return true;
}
