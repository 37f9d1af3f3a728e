/*
 * Default behaviour of a view: it draws only its background bitmap, ignores every input event and
 * sends invalidation to the frame it reaches through its parent. Each view holding a background
 * bitmap owns one remember on it, released on replacement or destruction. A view learns its frame
 * only through attached, so until it is added to a container, invalid and getFrame do nothing.
 */
#include "gui/CView.h"

#include "gui/CBitmap.h"
#include "gui/CFrame.h"

#include <cstring>

CView::CView(const CRect& viewSize) : size_(viewSize), mouseableArea_(viewSize) {}

// The copy remembers the shared bitmap so each view's destructor can forget it once. parentView_
// is not copied, so the copy starts detached.
CView::CView(const CView& other)
    : CBaseObject(other), size_(other.size_), mouseableArea_(other.mouseableArea_),
      background_(other.background_), dirty_(other.dirty_), visible_(other.visible_),
      mouseEnabled_(other.mouseEnabled_), wantsFocusFlag_(other.wantsFocusFlag_)
{
    if (background_) background_->remember();
}

CView::~CView()
{
    if (background_) background_->forget();
}

void CView::draw(CDrawContext* context)
{
    if (background_) background_->draw(context, size_);
}

// The update rectangle is ignored: the whole view is drawn, and the container's clip limits it.
void CView::drawRect(CDrawContext* context, const CRect&)
{
    draw(context);
    setDirty(false);
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

bool CView::onWheel(const CPoint&, float, const CButtonState&)
{
    return false;
}

int32_t CView::onKeyDown(VstKeyCode&)
{
    return -1;
}

int32_t CView::onKeyUp(VstKeyCode&)
{
    return -1;
}

void CView::invalid()
{
    invalidRect(size_);
}

void CView::invalidRect(const CRect& rect)
{
    if (CFrame* frame = getFrame()) frame->invalidRect(rect);
}

void CView::setViewSize(const CRect& newSize, bool invalidate)
{
    // Invalidating before and after the change repaints both the old and the new area, so a moved
    // view leaves no trace where it was.
    if (invalidate) invalid();
    size_ = newSize;
    if (invalidate) invalid();
}

bool CView::hitTest(const CPoint& where, const CButtonState&) const
{
    // Hits use mouseableArea_, which the constructor sets to the view's size but setViewSize does
    // not move.
    return mouseableArea_.pointInside(where);
}

void CView::setBackground(CBitmap* bitmap)
{
    if (bitmap == background_) return;
    if (bitmap) bitmap->remember();
    if (background_) background_->forget();
    background_ = bitmap;
    setDirty(true);
}

void CView::setVisible(bool state)
{
    if (visible_ == state) return;
    visible_ = state;
    invalid();
}

bool CView::attached(CViewContainer* parent)
{
    // A second attach without a removal is refused, so a view has at most one parent.
    if (parentView_) return false;
    parentView_ = parent;
    return true;
}

bool CView::removed(CViewContainer*)
{
    if (!parentView_) return false;
    parentView_ = nullptr;
    return true;
}

CFrame* CView::getFrame() const
{
    // The frame is found by asking up the parent chain; a detached view has none.
    return parentView_ ? parentView_->getFrame() : nullptr;
}

bool CView::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CView") == 0) || CBaseObject::isTypeOf(className);
}
