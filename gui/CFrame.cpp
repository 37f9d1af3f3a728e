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

bool touches(const CRect& a, const CRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Unites overlapping or touching rectangles until none touch.
void mergeRects(std::vector<CRect>& rects)
{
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
    if (rects.size() > kMaxUpdateRects)
    {
        CRect all = rects.front();
        for (const CRect& r : rects)
            all.unite(r);
        rects.assign(1, all);
    }
}

bool isHandled(CMouseEventResult result)
{
    return result != kMouseEventNotHandled && result != kMouseEventNotImplemented;
}
} // namespace

CFrame::CFrame(const CRect& frameSize, void* systemWindow, IEditor* frameEditor)
    : CViewContainer(frameSize), editor(frameEditor)
{
    if (systemWindow) platform = createPlatformFrame(this, frameSize, systemWindow);
    invalidRect(frameSize);
}

CFrame::~CFrame()
{
    if (!closed)
    {
        for (IIdleClient* client : std::vector<IIdleClient*>(idleClients))
            client->onFrameClosing();
        idleClients.clear();
        setModalView(nullptr);
        removeAll(true);
        releasePending();
    }
    platform.reset();
}

void CFrame::close()
{
    if (closed) return;
    closed = true;
    for (IIdleClient* client : std::vector<IIdleClient*>(idleClients))
        client->onFrameClosing();
    idleClients.clear();
    setModalView(nullptr);
    focusView = hoverView = mouseDownView = nullptr;
    removeAll(true);
    releasePending();
    platform.reset();
    forget();
}

void CFrame::idle()
{
    if (closed) return;
    SharedPointer<CFrame> keep(this);
    if (platform) platform->processEvents();
    for (IIdleClient* client : std::vector<IIdleClient*>(idleClients))
    {
        if (std::find(idleClients.begin(), idleClients.end(), client) != idleClients.end())
            client->onIdle();
    }
    releasePending();
    if (platform && !closed)
    {
        const std::vector<CRect> rects = takeUpdateRegion();
        if (!rects.empty()) platform->paint(rects);
    }
}

void CFrame::invalidRect(const CRect& rect)
{
    CRect r = rect;
    r.bound(size);
    if (!r.isEmpty()) invalidRects.push_back(r);
}

std::vector<CRect> CFrame::takeUpdateRegion()
{
    std::vector<CRect> rects;
    rects.swap(invalidRects);
    if (CView::isDirty()) rects.push_back(size);
    std::vector<CRect> dirty;
    collectDirtyRects(dirty);
    for (CRect r : dirty)
    {
        r.bound(size);
        if (!r.isEmpty()) rects.push_back(r);
    }
    mergeRects(rects);
    return rects;
}

void CFrame::collectDirtyRects(std::vector<CRect>& out) const
{
    CViewContainer::collectDirtyRects(out);
    if (!modalView) return;
    if (auto* container = dynamic_cast<CViewContainer*>(modalView))
        container->collectDirtyRects(out);
    if (modalView->isDirty()) out.push_back(modalView->getViewSize());
}

void CFrame::setModalView(CView* view)
{
    if (view == modalView) return;
    if (modalView)
    {
        CView* old = modalView;
        modalView = nullptr;
        invalidRect(old->getViewSize());
        onViewRemoved(old);
        old->removed(this);
        pendingRelease.push_back(old);
    }
    if (view && !view->isAttached())
    {
        modalView = view;
        view->attached(this);
        // The mouse belongs to the modal view from now on.
        mouseDownView = nullptr;
        hoverView = nullptr;
        invalidRect(view->getViewSize());
    }
}

void CFrame::releasePending()
{
    while (!pendingRelease.empty())
    {
        CView* view = pendingRelease.back();
        pendingRelease.pop_back();
        view->forget();
    }
}

void CFrame::setFocusView(CView* view)
{
    if (view == focusView) return;
    CView* old = focusView;
    focusView = view;
    if (old)
    {
        SharedPointer<CView> hold(old);
        old->looseFocus();
    }
    if (focusView == view && view) view->takeFocus();
}

int32_t CFrame::getKnobMode() const
{
    return editor ? editor->getKnobMode() : kCircularMode;
}

void CFrame::registerIdleClient(IIdleClient* client)
{
    if (client && std::find(idleClients.begin(), idleClients.end(), client) == idleClients.end())
        idleClients.push_back(client);
}

void CFrame::unregisterIdleClient(IIdleClient* client)
{
    idleClients.erase(std::remove(idleClients.begin(), idleClients.end(), client),
                      idleClients.end());
}

void CFrame::onViewRemoved(CView* view)
{
    if (focusView == view) focusView = nullptr;
    if (hoverView == view) hoverView = nullptr;
    if (mouseDownView == view) mouseDownView = nullptr;
}

void CFrame::candidatesAt(const CPoint& where, std::vector<CView*>& out) const
{
    if (modalView)
    {
        if (modalView->isVisible() && modalView->hitTest(where))
        {
            if (auto* container = dynamic_cast<CViewContainer*>(modalView))
                container->getViewsAt(where, out);
            out.push_back(modalView);
        }
        return;
    }
    getViewsAt(where, out);
}

void CFrame::updateHover(CPoint& where, const CButtonState& buttons)
{
    std::vector<CView*> views;
    candidatesAt(where, views);
    CView* top = views.empty() ? nullptr : views.front();
    if (top == hoverView) return;
    if (CView* old = hoverView)
    {
        hoverView = nullptr;
        SharedPointer<CView> hold(old);
        CPoint p = where;
        old->onMouseExited(p, buttons);
    }
    if (top && (top->isAttached()))
    {
        hoverView = top;
        SharedPointer<CView> hold(top);
        CPoint p = where;
        top->onMouseEntered(p, buttons);
    }
}

CMouseEventResult CFrame::platformOnMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (closed || inputBlocks > 0) return kMouseEventNotHandled;
    SharedPointer<CFrame> keep(this);
    mouseDownView = nullptr;
    std::vector<CView*> views;
    candidatesAt(where, views);
    // A click elsewhere ends the focused view's edit before the clicked view
    // acts, so the edit's listener call comes first.
    if (focusView && (views.empty() || views.front() != focusView)) setFocusView(nullptr);
    CMouseEventResult result = kMouseEventNotHandled;
    for (CView* view : views)
    {
        if (!view->isAttached() && view != modalView) continue; // an earlier handler removed it
        SharedPointer<CView> hold(view);
        CPoint p = where;
        const CMouseEventResult r = view->onMouseDown(p, buttons);
        if (!isHandled(r)) continue;
        result = r;
        if (view->isAttached() && !closed)
        {
            if (r == kMouseEventHandled) mouseDownView = view;
            if (view->wantsFocus()) setFocusView(view);
        }
        break;
    }
    releasePending();
    return result;
}

CMouseEventResult CFrame::platformOnMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (closed) return kMouseEventNotHandled;
    SharedPointer<CFrame> keep(this);
    CMouseEventResult result = kMouseEventNotHandled;
    if (CView* view = mouseDownView)
    {
        mouseDownView = nullptr;
        SharedPointer<CView> hold(view);
        CPoint p = where;
        result = view->onMouseUp(p, buttons);
    }
    if (!closed && inputBlocks == 0) updateHover(where, buttons);
    releasePending();
    return result;
}

CMouseEventResult CFrame::platformOnMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (closed || inputBlocks > 0) return kMouseEventNotHandled;
    SharedPointer<CFrame> keep(this);
    CMouseEventResult result = kMouseEventNotHandled;
    if (CView* view = mouseDownView)
    {
        SharedPointer<CView> hold(view);
        CPoint p = where;
        result = view->onMouseMoved(p, buttons);
        if (result == kMouseMoveEventHandledButDontNeedMoreEvents && mouseDownView == view)
            mouseDownView = nullptr;
    }
    else
    {
        updateHover(where, buttons);
        if (CView* view = hoverView)
        {
            SharedPointer<CView> hold(view);
            CPoint p = where;
            result = view->onMouseMoved(p, buttons);
        }
    }
    releasePending();
    return result;
}

CMouseEventResult CFrame::platformOnMouseExited(CPoint& where, const CButtonState& buttons)
{
    if (closed) return kMouseEventNotHandled;
    SharedPointer<CFrame> keep(this);
    if (CView* old = hoverView)
    {
        hoverView = nullptr;
        SharedPointer<CView> hold(old);
        CPoint p = where;
        old->onMouseExited(p, buttons);
    }
    releasePending();
    return kMouseEventHandled;
}

bool CFrame::platformOnWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    if (closed || inputBlocks > 0) return false;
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
    if (closed || inputBlocks > 0 || !focusView) return -1;
    SharedPointer<CFrame> keep(this);
    SharedPointer<CView> hold(focusView);
    const int32_t result = hold->onKeyDown(keyCode);
    releasePending();
    return result;
}

int32_t CFrame::platformOnKeyUp(VstKeyCode& keyCode)
{
    if (closed || inputBlocks > 0 || !focusView) return -1;
    SharedPointer<CFrame> keep(this);
    SharedPointer<CView> hold(focusView);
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
    if (closed) return;
    if (editor)
        editor->idle();
    else
        idle();
}

void CFrame::drawOverlay(CDrawContext* context, const CRect& rect)
{
    if (!modalView || !modalView->isVisible() || !modalView->checkUpdate(rect)) return;
    CRect area = modalView->getViewSize();
    area.bound(rect);
    context->setClipRect(area);
    modalView->drawRect(context, rect);
}

bool CFrame::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFrame") == 0) ||
           CViewContainer::isTypeOf(className);
}
