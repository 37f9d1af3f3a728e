#include "editor/ZylMarker.h"

#include "gui/CBitmap.h"
#include "gui/COffscreenContext.h"

#include <cmath>
#include <cstring>

ZylMarker::ZylMarker(const CRect& viewSize, CControlListener* controlListener, int32_t controlTag,
                     const CPoint& start, float phase, int grooveWidth, CBitmap* highlightBitmap,
                     CBitmap* trackBitmap, const CPoint& offset)
    : CControl(viewSize, controlListener, controlTag, trackBitmap), highlight(highlightBitmap),
      track(trackBitmap), markerPhase(phase), trackWidth(grooveWidth),
      travel(grooveWidth + (highlightBitmap ? highlightBitmap->getWidth() : 0))
{
    backOffset = offset;
    if (highlight) highlight->remember();
    if (track) track->remember();
    setHighlightStart(start);
}

ZylMarker::ZylMarker(const ZylMarker& other)
    : CControl(other), highlight(other.highlight), track(other.track),
      highlightStart(other.highlightStart), markerPhase(other.markerPhase),
      trackWidth(other.trackWidth), travel(other.travel)
{
    if (highlight) highlight->remember();
    if (track) track->remember();
}

ZylMarker::~ZylMarker()
{
    if (offscreen) offscreen->forget();
    if (highlight) highlight->forget();
    if (track) track->forget();
}

bool ZylMarker::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "ZylMarker") == 0) || CControl::isTypeOf(className);
}

void ZylMarker::setHighlightStart(const CPoint& start)
{
    highlightStart = start;
}

CCoord ZylMarker::highlightLeft() const
{
    float value = getValueNormalized();
    // A phase that is not a number would put the band nowhere (and a cairo
    // context into its error state): show phase 0 instead.
    if (!std::isfinite(value)) value = 0.0f;
    float fraction = 1.0f - value + markerPhase;
    if (fraction > 1.0f)
        fraction -= 1.0f;
    else if (fraction < -1.0f)
        fraction += 1.0f;
    return std::floor(fraction * travel) + highlightStart.x;
}

void ZylMarker::draw(CDrawContext* context)
{
    if (track && track->isLoaded())
    {
        const CCoord width = track->getWidth();
        const CCoord height = track->getHeight();
        if (!offscreen) offscreen = new COffscreenContext(getFrame(), width, height);
        offscreen->beginDraw();
        // Start from a clear image: a groove with transparent parts must not
        // keep the band of the previous draw.
        offscreen->clear();
        track->draw(offscreen, CRect(0, 0, width, height));
        if (highlight)
        {
            const CRect band(CPoint(highlightLeft(), highlightStart.y), highlight->getWidth(),
                             highlight->getHeight());
            highlight->draw(offscreen, band);
        }
        offscreen->endDraw();
        // The copy leaves the groove's last column to the panel art under it.
        const CRect destination(size.left, size.top, size.left + trackWidth - 1, size.top + height);
        offscreen->copyFrom(context, destination, CPoint(0, 0));
    }
    setDirty(false);
}
