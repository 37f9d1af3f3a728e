#pragma once

#include "gui/CViewContainer.h"
#include "gui/IPlatformFrame.h"

#include <memory>
#include <vector>

class IEditor;
class IIdleClient;

// The top view: owns every view of the window, the native window (when
// given a parent) and the dispatch of input to the views. Input and
// drawing both happen inside idle(), on the window thread.
//
// A frame made with a null parent has no window: tests drive it through the
// platformOn* calls and draw it with drawRect into an offscreen context.
class CFrame : public CViewContainer, public IPlatformFrameCallback
{
  public:
    CFrame(const CRect& size, void* systemWindow, IEditor* editor);
    ~CFrame() override;

    // Removes every view, closes the window and gives back the creator's
    // reference (usually the last one).
    virtual void close();
    bool isOpen() const { return platform_ != nullptr; }

    // Window thread, from the editor's idle: native events, idle clients,
    // then one paint of everything invalid or dirty.
    virtual void idle();

    // Marks a rectangle for the next paint.
    void invalidRect(const CRect& rect);
    // The merged rectangles to paint now: invalid areas plus dirty views.
    // Clears the invalid areas (views become clean as they draw).
    std::vector<CRect> takeUpdateRegion();

    // Shows a view above all others that alone receives the mouse. The frame
    // takes over the caller's reference; replacing or clearing the modal
    // view gives that reference back once the current event has been
    // dispatched, so a view may clear itself from its own handler.
    void setModalView(CView* view);
    CView* getModalView() const { return modalView_; }

    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView_; }

    IEditor* getEditor() const { return editor_; }
    int32_t getKnobMode() const;
    IPlatformFrame* getPlatformFrame() const { return platform_.get(); }

    // While positive, input is ignored (a modal dialog is up).
    void blockInput(bool block) { inputBlocks_ += block ? 1 : -1; }

    void registerIdleClient(IIdleClient* client);
    void unregisterIdleClient(IIdleClient* client);

    CFrame* getFrame() const override { return const_cast<CFrame*>(this); }
    void collectDirtyRects(std::vector<CRect>& out) const override;
    bool isTypeOf(const char* className) const override;

    // Platform events (also the entry for synthetic input in tests).
    CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool platformOnWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    int32_t platformOnKeyDown(VstKeyCode& keyCode) override;
    int32_t platformOnKeyUp(VstKeyCode& keyCode) override;
    void platformDrawRect(CDrawContext* context, const CRect& rect) override;
    void platformInvalidRect(const CRect& rect) override { invalidRect(rect); }
    void platformOnIdleTimer() override;

    // A view left the tree: forget every pointer to it.
    void onViewRemoved(CView* view);

  protected:
    void drawOverlay(CDrawContext* context, const CRect& rect) override;

  private:
    void candidatesAt(const CPoint& where, std::vector<CView*>& out) const;
    void updateHover(CPoint& where, const CButtonState& buttons);
    void releasePending();

    IEditor* editor_;
    std::unique_ptr<IPlatformFrame> platform_;
    CView* modalView_ = nullptr;
    CView* focusView_ = nullptr;
    CView* mouseDownView_ = nullptr;
    CView* hoverView_ = nullptr;
    std::vector<CView*> pendingRelease_;
    std::vector<CRect> invalidRects_;
    std::vector<IIdleClient*> idleClients_;
    int inputBlocks_ = 0;
    bool closed_ = false;
};
