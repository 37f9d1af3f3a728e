#include "editor/ZylMarker.h"

#include "gui/CBitmap.h"
#include "gui/COffscreenContext.h"

#include <cmath>
#include <cstring>

ZylMarker::ZylMarker(const CRect& size, CControlListener* listener, int32_t tag,
                     const CPoint& highlightStart, float markerPhase, int trackWidth,
                     CBitmap* highlight, CBitmap* track, const CPoint& offset)
    : CControl(size, listener, tag, track), highlight_(highlight), track_(track),
      markerPhase_(markerPhase), trackWidth_(trackWidth),
      travel_(trackWidth + (highlight ? highlight->getWidth() : 0))
{
    backOffset_ = offset;
    if (highlight_) highlight_->remember();
    if (track_) track_->remember();
    setHighlightStart(highlightStart);
}

ZylMarker::ZylMarker(const ZylMarker& other)
    : CControl(other), highlight_(other.highlight_), track_(other.track_),
      highlightStart_(other.highlightStart_), markerPhase_(other.markerPhase_),
      trackWidth_(other.trackWidth_), travel_(other.travel_)
{
    if (highlight_) highlight_->remember();
    if (track_) track_->remember();
}

ZylMarker::~ZylMarker()
{
    if (offscreen_) offscreen_->forget();
    if (highlight_) highlight_->forget();
    if (track_) track_->forget();
}

bool ZylMarker::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "ZylMarker") == 0) || CControl::isTypeOf(className);
}

void ZylMarker::setHighlightStart(const CPoint& start)
{
    highlightStart_ = start;
}

CCoord ZylMarker::highlightLeft() const
{
    float value = getValueNormalized();
    // A phase that is not a number would put the band nowhere (and a cairo
    // context into its error state): show phase 0 instead.
    if (!std::isfinite(value)) value = 0.0f;
    float fraction = 1.0f - value + markerPhase_;
    if (fraction > 1.0f)
        fraction -= 1.0f;
    else if (fraction < -1.0f)
        fraction += 1.0f;
    return std::floor(fraction * travel_) + highlightStart_.x;
}

void ZylMarker::draw(CDrawContext* context)
{
    if (track_ && track_->isLoaded())
    {
        const CCoord width = track_->getWidth();
        const CCoord height = track_->getHeight();
        if (!offscreen_) offscreen_ = new COffscreenContext(getFrame(), width, height);
        offscreen_->beginDraw();
        // Start from a clear image: a groove with transparent parts must not
        // keep the band of the previous draw.
        offscreen_->clear();
        track_->draw(offscreen_, CRect(0, 0, width, height));
        if (highlight_)
        {
            const CRect band(CPoint(highlightLeft(), highlightStart_.y), highlight_->getWidth(),
                             highlight_->getHeight());
            highlight_->draw(offscreen_, band);
        }
        offscreen_->endDraw();
        // The copy leaves the groove's last column to the panel art under it.
        const CRect destination(size_.left, size_.top, size_.left + trackWidth_ - 1,
                                size_.top + height);
        offscreen_->copyFrom(context, destination, CPoint(0, 0));
    }
    setDirty(false);
}
