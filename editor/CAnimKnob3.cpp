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

CAnimKnob3::CAnimKnob3(const CRect& viewSize, CControlListener* controlListener, int32_t controlTag,
                       int32_t frames, CCoord frameHeight, CBitmap* strip, const CPoint& offset,
                       int32_t detents, float detentRangeStart, float detentRangeEnd)
    : CAnimKnob(viewSize, controlListener, controlTag, frames, frameHeight, strip, offset),
      stepCount(detents), stepRangeStart(detentRangeStart), stepRangeEnd(detentRangeEnd)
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
    if (stepCount > 1)
    {
        const float lastDetent = static_cast<float>(stepCount - 1);
        const float detent = std::trunc(lastDetent * value + 0.5f);
        position = detent / lastDetent * (stepRangeEnd - stepRangeStart) + stepRangeStart;
    }
    else if (stepCount == 1)
        position = stepRangeStart; // a single detent: no range to spread over
    if (!(position > 0.0f)) return 0;
    return clampFrameIndex(static_cast<float>(subPixmaps - 1) * position + 0.5f, subPixmaps);
}

void CAnimKnob3::draw(CDrawContext* context)
{
    drawStripFrame(context, background, size, frameIndex(), heightOfOneImage, backOffset);
    setDirty(false);
}

float CAnimKnob3::pixelsForFullRange(const CButtonState& buttons) const
{
    const float range = dragScale * kPixelsPerDragScale;
    return (buttons & kShift) ? fineDragFactor * range : range;
}

CMouseEventResult CAnimKnob3::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton) || !listener) return kMouseEventNotHandled;
    beginEdit();
    if (buttons & (kControl | kDoubleClick))
    {
        setValue(getDefaultValue());
        if (isDirty() && listener) listener->valueChanged(this);
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    dragStartValue = getValue();
    dragButtons = buttons;
    dragRangePixels = pixelsForFullRange(buttons);
    dragStartPoint = where;
    valuePerPixel = (vmax - vmin) / dragRangePixels;
    return onMouseMoved(where, buttons);
}

CMouseEventResult CAnimKnob3::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton)) return kMouseEventHandled;
    // Right and up both turn the knob up; a pixel of either counts the same.
    const float distance =
        static_cast<float>((where.x - dragStartPoint.x) + (dragStartPoint.y - where.y));
    if (buttons != dragButtons)
    {
        // Shift pressed or released mid-drag: re-base the start value so the
        // value under the pointer does not jump, then go on at the new rate.
        dragRangePixels = pixelsForFullRange(buttons);
        const float newPerPixel = (vmax - vmin) / dragRangePixels;
        dragStartValue += (valuePerPixel - newPerPixel) * distance;
        valuePerPixel = newPerPixel;
        dragButtons = buttons;
    }
    setValue(dragStartValue + distance * valuePerPixel);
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
    float step = notches * wheelStep;
    if (buttons & kShift) step *= wheelFineFactor;
    applyWheelStep(step);
    return true;
}
