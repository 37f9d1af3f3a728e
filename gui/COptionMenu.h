#pragma once

#include "gui/CMenuItem.h"
#include "gui/CParamDisplay.h"

#include <vector>

// A list of entries shown as a pop-up when clicked; the value is the index
// of the current entry. The pop-up never blocks: it opens as a window of its
// own and the choice arrives later through popupClosed, which makes the
// chosen entry current and tells the listener (also when it was current
// already). Without a window (tests) a click only records the request.
class COptionMenu : public CParamDisplay
{
  public:
    COptionMenu(const CRect& size, CControlListener* listener, int32_t tag,
                CBitmap* background = nullptr, CBitmap* bgWhenClick = nullptr, int32_t style = 0);
    ~COptionMenu() override;

    // index -1 appends; otherwise the entry goes to that position (gaps are
    // filled with empty entries). Answers the entry.
    CMenuItem* addEntry(const char* title, int32_t index = -1);
    CMenuItem* getEntry(int32_t index) const;
    int32_t getNbEntries() const { return static_cast<int32_t>(entries_.size()); }
    void removeAllEntry();
    bool setCurrent(int32_t index);
    int32_t getCurrentIndex() const { return current_; }
    CMenuItem* getCurrent() const { return getEntry(current_); }
    void setNbItemsPerColumn(int32_t count) { itemsPerColumn_ = count; }
    int32_t getNbItemsPerColumn() const { return itemsPerColumn_; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    // The pop-up's picture, in its own coordinates (0, 0 at its top left).
    CPoint popupSize() const;
    void drawPopup(CDrawContext* context, int32_t hoverIndex) const;
    // The entry under a point of the pop-up, or -1.
    int32_t popupIndexAt(const CPoint& where) const;
    // The pop-up ended: index of the chosen entry, or -1 when dismissed.
    void popupClosed(int32_t index);
    bool isPopupOpen() const { return popupOpen_; }

    bool isTypeOf(const char* className) const override;

  private:
    int32_t columns() const;
    int32_t rows() const;
    CCoord columnWidth() const;

    std::vector<CMenuItem*> entries_;
    CBitmap* bgWhenClick_;
    int32_t current_ = -1;
    int32_t itemsPerColumn_ = 0;
    bool popupOpen_ = false;
};
