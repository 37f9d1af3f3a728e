#include "gui/CView.h"

#include "gui/CBitmap.h"
#include "gui/CFrame.h"

#include <cstring>

CView::CView(const CRect& viewSize) : size(viewSize), mouseableArea(viewSize) {}

CView::CView(const CView& other)
    : CBaseObject(other), size(other.size), mouseableArea(other.mouseableArea),
      background(other.background), dirty(other.dirty), visible(other.visible),
      mouseEnabled(other.mouseEnabled), wantsFocusFlag(other.wantsFocusFlag)
{
    if (background) background->remember();
}

CView::~CView()
{
    if (background) background->forget();
}

void CView::draw(CDrawContext* context)
{
    if (background) background->draw(context, size);
}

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
    invalidRect(size);
}

void CView::invalidRect(const CRect& rect)
{
    if (CFrame* frame = getFrame()) frame->invalidRect(rect);
}

void CView::setViewSize(const CRect& newSize, bool invalidate)
{
    if (invalidate) invalid();
    size = newSize;
    if (invalidate) invalid();
}

bool CView::hitTest(const CPoint& where, const CButtonState&) const
{
    return mouseableArea.pointInside(where);
}

void CView::setBackground(CBitmap* bitmap)
{
    if (bitmap == background) return;
    if (bitmap) bitmap->remember();
    if (background) background->forget();
    background = bitmap;
    setDirty(true);
}

void CView::setVisible(bool state)
{
    if (visible == state) return;
    visible = state;
    invalid();
}

bool CView::attached(CViewContainer* parent)
{
    if (parentView) return false;
    parentView = parent;
    return true;
}

bool CView::removed(CViewContainer*)
{
    if (!parentView) return false;
    parentView = nullptr;
    return true;
}

CFrame* CView::getFrame() const
{
    return parentView ? parentView->getFrame() : nullptr;
}

bool CView::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CView") == 0) || CBaseObject::isTypeOf(className);
}
