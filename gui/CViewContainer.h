#pragma once

#include "gui/CView.h"

#include <vector>

// A view holding other views, drawn in the order they were added (later
// views lie above earlier ones). Children use frame coordinates.
class CViewContainer : public CView
{
  public:
    explicit CViewContainer(const CRect& size);
    ~CViewContainer() override;

    CViewContainer(const CViewContainer&) = delete;
    CViewContainer& operator=(const CViewContainer&) = delete;

    // Takes over the caller's reference: a created view handed to addView
    // needs no forget from its creator.
    virtual bool addView(CView* view);
    // Gives the container's reference back when withForget is set.
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    int32_t getNbViews() const { return static_cast<int32_t>(children_.size()); }
    CView* getView(int32_t index) const;

    void setBackgroundColor(const CColor& color) { backgroundColor_ = color; }
    CColor getBackgroundColor() const { return backgroundColor_; }

    // Background, then every child meeting the update rectangle, clipped to
    // it.
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void draw(CDrawContext* context) override;
    // The views under a point, topmost first, descending into containers.
    void getViewsAt(const CPoint& where, std::vector<CView*>& out) const;
    // Rectangles of dirty descendants.
    virtual void collectDirtyRects(std::vector<CRect>& out) const;
    bool isDirty() const override;

    bool isTypeOf(const char* className) const override;

  protected:
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& rect);
    // Drawn above the children; the frame puts its modal view here.
    virtual void drawOverlay(CDrawContext*, const CRect&) {}

    std::vector<CView*> children_;
    CColor backgroundColor_ = kTransparentCColor;
};
