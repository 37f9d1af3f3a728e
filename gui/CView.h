#pragma once

#include "gui/CBaseObject.h"
#include "gui/GuiTypes.h"

class CBitmap;
class CDrawContext;
class CFrame;
class CViewContainer;

// A rectangle of the window that draws itself and may take mouse, wheel and
// key events. Views never draw on their own initiative: they mark
// themselves dirty or invalid, and the frame's idle draws what is pending.
//
// Window thread only, unless an operation says otherwise.
class CView : public CBaseObject
{
  public:
    explicit CView(const CRect& size);
    // Copies geometry and settings and shares the background bitmap; the
    // copy is not attached anywhere.
    CView(const CView& other);
    ~CView() override;

    // Draws the view into its own rectangle (frame coordinates).
    virtual void draw(CDrawContext* context);
    // Called by the container for an update rectangle that meets the view:
    // draws and marks the view clean.
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    virtual bool checkUpdate(const CRect& updateRect) const
    {
        return updateRect.rectOverlap(size_);
    }

    // Mouse positions are frame coordinates. The frame keeps a reference on
    // the view for the length of each call.
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
    // distance: notches, positive away from the user. True when used.
    virtual bool onWheel(const CPoint& where, float distance, const CButtonState& buttons);
    // 1 when the key was used, -1 when not.
    virtual int32_t onKeyDown(VstKeyCode& keyCode);
    virtual int32_t onKeyUp(VstKeyCode& keyCode);

    virtual void setDirty(bool state = true) { dirty_ = state; }
    virtual bool isDirty() const { return dirty_; }
    // Asks the frame to redraw the view's rectangle at its next idle.
    void invalid();
    void invalidRect(const CRect& rect);

    const CRect& getViewSize() const { return size_; }
    CRect& getViewSize(CRect& out) const { return out = size_; }
    virtual void setViewSize(const CRect& newSize, bool invalidate = true);
    const CRect& getMouseableArea() const { return mouseableArea_; }
    void setMouseableArea(const CRect& area) { mouseableArea_ = area; }
    CCoord getWidth() const { return size_.getWidth(); }
    CCoord getHeight() const { return size_.getHeight(); }
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons = CButtonState()) const;
    // Resizes the view to its content (a bitmap's size); false when it has
    // nothing to fit.
    virtual bool sizeToFit() { return false; }

    // The background bitmap; the view keeps its own reference.
    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background_; }

    void setVisible(bool state);
    bool isVisible() const { return visible_; }
    void setMouseEnabled(bool state) { mouseEnabled_ = state; }
    bool getMouseEnabled() const { return mouseEnabled_; }
    void setWantsFocus(bool state) { wantsFocusFlag_ = state; }
    bool wantsFocus() const { return wantsFocusFlag_; }
    // Keyboard focus arrives / leaves (the frame calls these).
    virtual void takeFocus() {}
    virtual void looseFocus() {}

    // Attachment: a view added to a container learns its parent and frame.
    virtual bool attached(CViewContainer* parent);
    virtual bool removed(CViewContainer* parent);
    bool isAttached() const { return parentView_ != nullptr; }
    CViewContainer* getParentView() const { return parentView_; }
    virtual CFrame* getFrame() const;

    bool isTypeOf(const char* className) const override;

  protected:
    CRect size_;
    CRect mouseableArea_;
    CBitmap* background_ = nullptr;
    CViewContainer* parentView_ = nullptr;

  private:
    bool dirty_ = false;
    bool visible_ = true;
    bool mouseEnabled_ = true;
    bool wantsFocusFlag_ = false;
};
