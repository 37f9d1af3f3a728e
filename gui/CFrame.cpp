/*
 * Top-level view container that routes platform mouse, wheel and key events to the views under the
 * pointer or to the focused view, and collects areas to repaint. It tracks the modal, focus,
 * pressed and hover views as raw pointers, which onViewRemoved clears when a view leaves the tree.
 * Each event handler holds a SharedPointer on the frame and on the view it calls, so a handler
 * that closes the frame or removes the view cannot free it mid-call, and then calls releasePending
 * to give back modal views replaced during the event. idle runs native events, then idle clients,
 * then one paint of the merged update region.
 */
#include "gui/CFrame.h"

#include "gui/CDrawContext.h"
#include "gui/CKnob.h"
#include "gui/IEditor.h"
#include "gui/IIdleClient.h"

#include <algorithm>
#include <cstring>

namespace
{
// Beyond this many separate areas one bounding rectangle is cheaper to
// paint than the bookkeeping saves.
constexpr size_t kMaxUpdateRects = 16;

// Inclusive comparisons, so rectangles that only share an edge, such as a.right == b.left, count
// as touching and get merged.
bool touches(const CRect& a, const CRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Unites overlapping or touching rectangles until none touch.
void mergeRects(std::vector<CRect>& rects)
{
    // After each merge the scan restarts, since the grown rectangle may now touch ones already
    // passed: A(0,0,10,10), B(20,0,30,10), C(10,0,20,10) first merges A with C into (0,0,20,10),
    // and the next pass joins B to give (0,0,30,10).
    bool merged = true;
    while (merged)
    {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
        {
            for (size_t j = i + 1; j < rects.size(); ++j)
            {
                if (touches(rects[i], rects[j]))
                {
                    rects[i].unite(rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
    // rects is non-empty here, so front() is valid as the seed of the bounding box.
    if (rects.size() > kMaxUpdateRects)
    {
        CRect all = rects.front();
        for (const CRect& r : rects)
            all.unite(r);
        rects.assign(1, all);
    }
}

// Both of these results let the event pass on to the next candidate view.
bool isHandled(CMouseEventResult result)
{
    return result != kMouseEventNotHandled && result != kMouseEventNotImplemented;
}
} // namespace

CFrame::CFrame(const CRect& size, void* systemWindow, IEditor* editor)
    : CViewContainer(size), editor_(editor)
{
    // With no system window there is no platform frame, so isOpen reports false and idle never
    // paints.
    if (systemWindow) platform_ = createPlatformFrame(this, size, systemWindow);
    // The whole frame starts invalid, so the first paint covers everything.
    invalidRect(size);
}

CFrame::~CFrame()
{
    // close has already done this teardown when closed_ is set; the destructor repeats it only for
    // frames destroyed without close.
    if (!closed_)
    {
        // Iterates over a copy because onFrameClosing may unregister the client, which would
        // invalidate iterators into idleClients_.
        for (IIdleClient* client : std::vector<IIdleClient*>(idleClients_))
            client->onFrameClosing();
        idleClients_.clear();
        // Clearing the modal view only queues it in pendingRelease_; releasePending below gives
        // its reference back.
        setModalView(nullptr);
        removeAll(true);
        releasePending();
    }
    platform_.reset();
}

void CFrame::close()
{
    if (closed_) return;
    // Set first, so re-entrant calls from the callbacks below return early and every event handler
    // ignores input from now on.
    closed_ = true;
    for (IIdleClient* client : std::vector<IIdleClient*>(idleClients_))
        client->onFrameClosing();
    idleClients_.clear();
    setModalView(nullptr);
    // Cleared directly rather than through setFocusView, so the focused view gets no looseFocus
    // call.
    focusView_ = hoverView_ = mouseDownView_ = nullptr;
    removeAll(true);
    releasePending();
    platform_.reset();
    // forget may drop the last reference and destroy this frame, so it comes after every use of
    // members.
    forget();
}

void CFrame::idle()
{
    if (closed_) return;
    // Keeps the frame alive if a native event or idle client closes it before this method returns.
    SharedPointer<CFrame> keep(this);
    if (platform_) platform_->processEvents();
    for (IIdleClient* client : std::vector<IIdleClient*>(idleClients_))
    {
        // Skips a client that an earlier client's onIdle unregistered during this pass.
        if (std::find(idleClients_.begin(), idleClients_.end(), client) != idleClients_.end())
            client->onIdle();
    }
    releasePending();
    // Checked again because an event or idle client may have closed the frame, which resets
    // platform_.
    if (platform_ && !closed_)
    {
        const std::vector<CRect> rects = takeUpdateRegion();
        if (!rects.empty()) platform_->paint(rects);
    }
}

void CFrame::invalidRect(const CRect& rect)
{
    CRect r = rect;
    // A rectangle wholly outside the frame becomes empty and is dropped.
    r.bound(size_);
    if (!r.isEmpty()) invalidRects_.push_back(r);
}

std::vector<CRect> CFrame::takeUpdateRegion()
{
    std::vector<CRect> rects;
    // swap empties invalidRects_ in one step, so invalidations made during this paint go to the
    // next one.
    rects.swap(invalidRects_);
    if (CView::isDirty()) rects.push_back(size_);
    std::vector<CRect> dirty;
    collectDirtyRects(dirty);
    // Dirty view areas are clipped to the frame the same way invalidRect clips.
    for (CRect r : dirty)
    {
        r.bound(size_);
        if (!r.isEmpty()) rects.push_back(r);
    }
    mergeRects(rects);
    return rects;
}

void CFrame::collectDirtyRects(std::vector<CRect>& out) const
{
    CViewContainer::collectDirtyRects(out);
    // The modal view is not one of the container's children, so its dirty children (if it is a
    // container) and its own area are gathered here.
    if (!modalView_) return;
    if (auto* container = dynamic_cast<CViewContainer*>(modalView_))
        container->collectDirtyRects(out);
    if (modalView_->isDirty()) out.push_back(modalView_->getViewSize());
}

void CFrame::setModalView(CView* view)
{
    // Passing the current modal view again does nothing, so its reference is not taken twice.
    if (view == modalView_) return;
    if (modalView_)
    {
        CView* old = modalView_;
        modalView_ = nullptr;
        invalidRect(old->getViewSize());
        onViewRemoved(old);
        old->removed(this);
        // Not forgotten yet because it may still be running its own handler; releasePending drops
        // the reference after dispatch.
        pendingRelease_.push_back(old);
    }
    // A view already attached elsewhere is refused, leaving no modal view.
    if (view && !view->isAttached())
    {
        modalView_ = view;
        view->attached(this);
        // The mouse belongs to the modal view from now on.
        mouseDownView_ = nullptr;
        hoverView_ = nullptr;
        invalidRect(view->getViewSize());
    }
}

void CFrame::releasePending()
{
    // Emptiness is re-checked after each forget, so views queued while releasing are released in
    // the same loop.
    while (!pendingRelease_.empty())
    {
        CView* view = pendingRelease_.back();
        pendingRelease_.pop_back();
        view->forget();
    }
}

void CFrame::setFocusView(CView* view)
{
    if (view == focusView_) return;
    CView* old = focusView_;
    // The new focus is stored before looseFocus runs, and the hold keeps the old view alive if
    // looseFocus removes it from the tree.
    focusView_ = view;
    if (old)
    {
        SharedPointer<CView> hold(old);
        old->looseFocus();
    }
    // Skips takeFocus if looseFocus moved the focus elsewhere in the meantime.
    if (focusView_ == view && view) view->takeFocus();
}

int32_t CFrame::getKnobMode() const
{
    // Without an editor, knobs drag in circular mode.
    return editor_ ? editor_->getKnobMode() : kCircularMode;
}

void CFrame::registerIdleClient(IIdleClient* client)
{
    // Null and duplicate clients are ignored, so each registered client gets one onIdle per pass.
    if (client && std::find(idleClients_.begin(), idleClients_.end(), client) == idleClients_.end())
        idleClients_.push_back(client);
}

void CFrame::unregisterIdleClient(IIdleClient* client)
{
    idleClients_.erase(std::remove(idleClients_.begin(), idleClients_.end(), client),
                       idleClients_.end());
}

void CFrame::onViewRemoved(CView* view)
{
    if (focusView_ == view) focusView_ = nullptr;
    if (hoverView_ == view) hoverView_ = nullptr;
    if (mouseDownView_ == view) mouseDownView_ = nullptr;
}

void CFrame::candidatesAt(const CPoint& where, std::vector<CView*>& out) const
{
    // With a modal view only it and its children can receive input; the children come first in the
    // list, and a point outside the modal view yields no candidates at all.
    if (modalView_)
    {
        if (modalView_->isVisible() && modalView_->hitTest(where))
        {
            if (auto* container = dynamic_cast<CViewContainer*>(modalView_))
                container->getViewsAt(where, out);
            out.push_back(modalView_);
        }
        return;
    }
    getViewsAt(where, out);
}

void CFrame::updateHover(CPoint& where, const CButtonState& buttons)
{
    std::vector<CView*> views;
    candidatesAt(where, views);
    // The first candidate is treated as the topmost view; an empty list clears the hover.
    CView* top = views.empty() ? nullptr : views.front();
    if (top == hoverView_) return;
    if (CView* old = hoverView_)
    {
        // Cleared before onMouseExited, so a re-entrant call cannot send a second exit.
        hoverView_ = nullptr;
        SharedPointer<CView> hold(old);
        CPoint p = where;
        old->onMouseExited(p, buttons);
    }
    if (top && (top->isAttached()))
    {
        hoverView_ = top;
        SharedPointer<CView> hold(top);
        CPoint p = where;
        top->onMouseEntered(p, buttons);
    }
}

CMouseEventResult CFrame::platformOnMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (closed_ || inputBlocks_ > 0) return kMouseEventNotHandled;
    SharedPointer<CFrame> keep(this);
    // Cleared before dispatch, so a press that no view handles sends later moves to the hover
    // path.
    mouseDownView_ = nullptr;
    std::vector<CView*> views;
    candidatesAt(where, views);
    // A click elsewhere ends the focused view's edit before the clicked view
    // acts, so the edit's listener call comes first.
    if (focusView_ && (views.empty() || views.front() != focusView_)) setFocusView(nullptr);
    CMouseEventResult result = kMouseEventNotHandled;
    for (CView* view : views)
    {
        if (!view->isAttached() && view != modalView_) continue; // an earlier handler removed it
        SharedPointer<CView> hold(view);
        CPoint p = where;
        const CMouseEventResult r = view->onMouseDown(p, buttons);
        if (!isHandled(r)) continue;
        result = r;
        if (view->isAttached() && !closed_)
        {
            // Only kMouseEventHandled captures the view for later moves and the release; other
            // handled results, such as not needing moved or up events, end the press here.
            if (r == kMouseEventHandled) mouseDownView_ = view;
            if (view->wantsFocus()) setFocusView(view);
        }
        break;
    }
    releasePending();
    return result;
}

CMouseEventResult CFrame::platformOnMouseUp(CPoint& where, const CButtonState& buttons)
{
    // Not stopped by blocked input, so a press begun before blocking still reaches its view.
    if (closed_) return kMouseEventNotHandled;
    SharedPointer<CFrame> keep(this);
    CMouseEventResult result = kMouseEventNotHandled;
    if (CView* view = mouseDownView_)
    {
        // Cleared before onMouseUp, so a re-entrant event cannot deliver a second release.
        mouseDownView_ = nullptr;
        SharedPointer<CView> hold(view);
        CPoint p = where;
        result = view->onMouseUp(p, buttons);
    }
    // Hover is updated after the release because moves went only to the pressed view during the
    // drag.
    if (!closed_ && inputBlocks_ == 0) updateHover(where, buttons);
    releasePending();
    return result;
}

CMouseEventResult CFrame::platformOnMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (closed_ || inputBlocks_ > 0) return kMouseEventNotHandled;
    SharedPointer<CFrame> keep(this);
    CMouseEventResult result = kMouseEventNotHandled;
    if (CView* view = mouseDownView_)
    {
        SharedPointer<CView> hold(view);
        CPoint p = where;
        result = view->onMouseMoved(p, buttons);
        // The pressed view may opt out of further moves; comparing with mouseDownView_ avoids
        // clearing a different view its handler captured.
        if (result == kMouseMoveEventHandledButDontNeedMoreEvents && mouseDownView_ == view)
            mouseDownView_ = nullptr;
    }
    else
    {
        updateHover(where, buttons);
        if (CView* hovered = hoverView_)
        {
            SharedPointer<CView> hold(hovered);
            CPoint p = where;
            result = hovered->onMouseMoved(p, buttons);
        }
    }
    releasePending();
    return result;
}

CMouseEventResult CFrame::platformOnMouseExited(CPoint& where, const CButtonState& buttons)
{
    if (closed_) return kMouseEventNotHandled;
    SharedPointer<CFrame> keep(this);
    if (CView* old = hoverView_)
    {
        hoverView_ = nullptr;
        SharedPointer<CView> hold(old);
        CPoint p = where;
        old->onMouseExited(p, buttons);
    }
    releasePending();
    // Reports handled whether or not a view was hovered.
    return kMouseEventHandled;
}

bool CFrame::platformOnWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    if (closed_ || inputBlocks_ > 0) return false;
    SharedPointer<CFrame> keep(this);
    std::vector<CView*> views;
    candidatesAt(where, views);
    bool used = false;
    for (CView* view : views)
    {
        if (!view->isAttached()) continue;
        SharedPointer<CView> hold(view);
        if (view->onWheel(where, distance, buttons))
        {
            used = true;
            break;
        }
    }
    releasePending();
    return used;
}

int32_t CFrame::platformOnKeyDown(VstKeyCode& keyCode)
{
    // -1 reports the key unused when input is blocked or no view has focus.
    if (closed_ || inputBlocks_ > 0 || !focusView_) return -1;
    SharedPointer<CFrame> keep(this);
    // The handler may move the focus or remove the view, so the call goes through the held
    // reference.
    SharedPointer<CView> hold(focusView_);
    const int32_t result = hold->onKeyDown(keyCode);
    releasePending();
    return result;
}

int32_t CFrame::platformOnKeyUp(VstKeyCode& keyCode)
{
    if (closed_ || inputBlocks_ > 0 || !focusView_) return -1;
    SharedPointer<CFrame> keep(this);
    SharedPointer<CView> hold(focusView_);
    const int32_t result = hold->onKeyUp(keyCode);
    releasePending();
    return result;
}

void CFrame::platformDrawRect(CDrawContext* context, const CRect& rect)
{
    drawRect(context, rect);
}

void CFrame::platformOnIdleTimer()
{
    // The editor's idle moves its animated controls and idles this frame.
    if (closed_) return;
    if (editor_)
        editor_->idle();
    else
        idle();
}

void CFrame::drawOverlay(CDrawContext* context, const CRect& rect)
{
    if (!modalView_ || !modalView_->isVisible() || !modalView_->checkUpdate(rect)) return;
    CRect area = modalView_->getViewSize();
    // The modal view draws over the rest, clipped to where its area meets the area being painted.
    area.bound(rect);
    context->setClipRect(area);
    modalView_->drawRect(context, rect);
}

bool CFrame::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFrame") == 0) ||
           CViewContainer::isTypeOf(className);
}
