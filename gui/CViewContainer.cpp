/*
 * A container owns one reference for each child, kept in children_ from bottom to top. Adding
 * attaches and invalidates the child. Removing invalidates it, tells the frame, detaches it and
 * may forget it, and the destructor removes all children with forget. Drawing paints the
 * background, then every visible overlapping child clipped to its own part, then the overlay. Hit
 * finding walks the list backwards so the topmost view comes first.
 */
#include "gui/CViewContainer.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"

#include <algorithm>
#include <cstring>

CViewContainer::CViewContainer(const CRect& viewSize) : CView(viewSize) {}

CViewContainer::~CViewContainer()
{
    removeAll(true);
}

bool CViewContainer::addView(CView* view)
{
    // Null or an already attached view is refused, and the caller then keeps its reference.
    if (!view || view->isAttached()) return false;
    children_.push_back(view);
    view->attached(this);
    // invalid comes after attached, since a view reaches the frame only through its parent.
    view->invalid();
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    auto it = std::find(children_.begin(), children_.end(), view);
    if (it == children_.end()) return false;
    // The view is invalidated while still attached, because after removed it can no longer reach
    // the frame.
    view->invalid();
    children_.erase(it);
    // The frame hears of the removal before the view is detached or possibly released.
    if (CFrame* frame = getFrame()) frame->onViewRemoved(view);
    view->removed(this);
    if (withForget) view->forget();
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    // Newest first, so no view outlives one added before it.
    while (!children_.empty())
        removeView(children_.back(), withForget);
    return true;
}

bool CViewContainer::isChild(const CView* view) const
{
    return std::find(children_.begin(), children_.end(), view) != children_.end();
}

CView* CViewContainer::getView(int32_t index) const
{
    // Out-of-range indices, negative ones included, give null.
    return index >= 0 && index < getNbViews() ? children_[static_cast<size_t>(index)] : nullptr;
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    // The bitmap gets the rectangle's distance from the container's top-left; a rect at (110,20)
    // in a container at (100,0) passes (10,20).
    if (background_)
        background_->draw(context, rect, CPoint(rect.left - size_.left, rect.top - size_.top));
    else if (backgroundColor_.alpha > 0)
    {
        const CColor saved = context->getFillColor();
        context->setFillColor(backgroundColor_);
        context->fillRect(rect);
        context->setFillColor(saved);
    }
}

void CViewContainer::draw(CDrawContext* context)
{
    drawRect(context, size_);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (!context) return;
    const CRect savedClip = context->getClipRect();
    CRect area = updateRect;
    // The update rectangle is cut to both the container and the current clip. Update
    // (0,0,200,200), container (50,50,150,150) and clip (0,0,100,100) give (50,50,100,100).
    area.bound(size_);
    area.bound(savedClip);
    if (!area.isEmpty())
    {
        context->setClipRect(area);
        drawBackgroundRect(context, area);
        for (CView* child : children_)
        {
            if (!child->isVisible() || !child->checkUpdate(area)) continue;
            CRect childArea = child->getViewSize();
            // Each child is clipped to its own part of the area but receives the whole area as its
            // update rectangle.
            childArea.bound(area);
            context->setClipRect(childArea);
            child->drawRect(context, area);
        }
        // The area clip is set again for the overlay, and the caller's clip is restored last.
        context->setClipRect(area);
        drawOverlay(context, area);
        context->setClipRect(savedClip);
    }
    // The container is marked clean even when nothing overlapped.
    setDirty(false);
}

void CViewContainer::getViewsAt(const CPoint& where, std::vector<CView*>& out) const
{
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    {
        CView* child = *it;
        // A hidden or mouse-disabled child hides its whole subtree from hits. A container's inner
        // hits are pushed before the container itself, so deeper views come first.
        if (!child->isVisible() || !child->getMouseEnabled() || !child->hitTest(where)) continue;
        if (auto* container = dynamic_cast<CViewContainer*>(child))
            container->getViewsAt(where, out);
        out.push_back(child);
    }
}

void CViewContainer::collectDirtyRects(std::vector<CRect>& out) const
{
    for (CView* child : children_)
    {
        // A nested container is searched whatever its visibility and is never reported itself;
        // leaf views count only when visible.
        if (auto* container = dynamic_cast<CViewContainer*>(child))
            container->collectDirtyRects(out);
        else if (child->isVisible() && child->isDirty())
            out.push_back(child->getViewSize());
    }
}

bool CViewContainer::isDirty() const
{
    // isDirty is virtual, so a nested container reports its own children too.
    if (CView::isDirty()) return true;
    return std::any_of(children_.begin(), children_.end(),
                       [](const CView* v) { return v->isVisible() && v->isDirty(); });
}

bool CViewContainer::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CViewContainer") == 0) ||
           CView::isTypeOf(className);
}
