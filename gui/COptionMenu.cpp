/*
 * Implements the option menu: entries, the current index, the closed control's look and the
 * pop-up's grid layout. The pop-up is laid out column by column, and columns, rows and columnWidth
 * feed popupSize, popupIndexAt and drawPopup alike. This keeps hit-testing and drawing in
 * agreement. onMouseDown asks the platform frame to show the pop-up. The platform later reports
 * the choice through popupClosed, which sets the current entry and notifies the listener.
 */
#include "gui/COptionMenu.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"
#include "gui/COffscreenContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr CCoord kRowHeight = 16;
// Room left of the title for the check mark, and after it.
constexpr CCoord kCheckSpace = 18;
constexpr CCoord kRightMargin = 10;
constexpr CColor kPopupBack{242, 240, 235, 255};
constexpr CColor kPopupHover{64, 96, 160, 255};
constexpr CColor kPopupText{24, 24, 24, 255};
constexpr CColor kPopupLine{96, 96, 96, 255};
} // namespace

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, int32_t tag,
                         CBitmap* background, CBitmap* bgWhenClick, int32_t style)
    : CParamDisplay(size, background, style), bgWhenClick_(bgWhenClick)
{
    listener_ = listener;
    tag_ = tag;
    setMouseEnabled(true);
    // The click bitmap is retained here and released in the destructor.
    if (bgWhenClick_) bgWhenClick_->remember();
    // The value range runs from -1 (nothing current) up to the last entry's index; addEntry raises
    // vmax_ as entries are added.
    setValue(-1.0f);
    vmin_ = -1.0f;
    vmax_ = 0.0f;
}

COptionMenu::~COptionMenu()
{
    removeAllEntry();
    if (bgWhenClick_) bgWhenClick_->forget();
}

CMenuItem* COptionMenu::addEntry(const char* title, int32_t index)
{
    auto* item = new CMenuItem(title);
    if (index < 0 || index == getNbEntries())
        entries_.push_back(item);
    else if (index < getNbEntries())
    {
        // Replacing an entry releases the old one. If that index was current, the new title
        // becomes the current one.
        entries_[static_cast<size_t>(index)]->forget();
        entries_[static_cast<size_t>(index)] = item;
    }
    else
    {
        // Gaps are filled with empty entries. With 2 entries and index 4, empty items go to 2 and
        // 3, the new one to 4, and vmax_ becomes 4.
        while (getNbEntries() < index)
            entries_.push_back(new CMenuItem(""));
        entries_.push_back(item);
    }
    // vmax_ tracks the last valid index so the value range covers every entry. It stays at 0 when
    // there are none.
    vmax_ = static_cast<float>(std::max(0, getNbEntries() - 1));
    setDirty(true);
    return item;
}

CMenuItem* COptionMenu::getEntry(int32_t index) const
{
    return index >= 0 && index < getNbEntries() ? entries_[static_cast<size_t>(index)] : nullptr;
}

void COptionMenu::removeAllEntry()
{
    for (CMenuItem* item : entries_)
        item->forget();
    entries_.clear();
    // With no entries nothing can be current, so the index and the range's top are reset.
    current_ = -1;
    vmax_ = 0.0f;
}

bool COptionMenu::setCurrent(int32_t index)
{
    if (index < 0 || index >= getNbEntries()) return false;
    current_ = index;
    // Exactly one entry ends up checked: the new current one.
    for (int32_t i = 0; i < getNbEntries(); ++i)
        entries_[static_cast<size_t>(i)]->setChecked(i == index);
    setValue(static_cast<float>(index));
    setDirty(true);
    return true;
}

void COptionMenu::draw(CDrawContext* context)
{
    if (!(style_ & kNoDrawStyle))
    {
        drawBackground(context);
        if (const CMenuItem* item = getCurrent()) drawText(context, item->getTitle());
    }
    setDirty(false);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const CButtonState& buttons)
{
    // Either button opens the pop-up. A click while it is already open is ignored until
    // popupClosed clears the flag.
    if (!(buttons & (kLButton | kRButton)) || popupOpen_) return kMouseEventNotHandled;
    popupOpen_ = true;
    CFrame* frame = getFrame();
    IPlatformFrame* platform = frame ? frame->getPlatformFrame() : nullptr;
    // The flag is cleared only when a platform refuses to show the pop-up. Without a platform
    // frame it stays set, which records the request.
    if (platform && !platform->showPopup(this, size_)) popupOpen_ = false;
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int32_t COptionMenu::rows() const
{
    const int32_t n = getNbEntries();
    // rows gives the entries per column. With itemsPerColumn_ 0 everything is one column;
    // otherwise it is capped by the entry count, with at least one row.
    return itemsPerColumn_ > 0 ? std::min(itemsPerColumn_, std::max(n, 1)) : std::max(n, 1);
}

int32_t COptionMenu::columns() const
{
    const int32_t perColumn = rows();
    // Rounds up. For example, 10 entries with 4 per column give (10 + 3) / 4 = 3 columns.
    return std::max(1, (getNbEntries() + perColumn - 1) / perColumn);
}

CCoord COptionMenu::columnWidth() const
{
    // Text is measured on a scratch image: the real target may not exist yet.
    COffscreenContext measure(nullptr, 1, 1);
    measure.setFont(kNormalFontSmall);
    CCoord widest = 0;
    for (const CMenuItem* item : entries_)
        widest = std::max(widest, measure.getStringWidth(item->getTitle()));
    // Width covers the check space, the widest title and the margin, rounded up. A widest title of
    // 40.3 gives ceil(68.3) = 69.
    return std::ceil(kCheckSpace + widest + kRightMargin);
}

CPoint COptionMenu::popupSize() const
{
    // The extra 2 is the one-pixel border on each side.
    return CPoint(columns() * columnWidth() + 2, rows() * kRowHeight + 2);
}

int32_t COptionMenu::popupIndexAt(const CPoint& where) const
{
    // Subtracting 1 removes the border before dividing into cells. Points on the border or left
    // of/above it hit nothing.
    if (where.x < 1 || where.y < 1) return -1;
    const auto column = static_cast<int32_t>((where.x - 1) / columnWidth());
    const auto row = static_cast<int32_t>((where.y - 1) / kRowHeight);
    if (column >= columns() || row >= rows()) return -1;
    // Entries run down each column first. With 4 rows, column 1 row 2 is index 6. A cell past the
    // last entry in the final column returns -1.
    const int32_t index = column * rows() + row;
    return index < getNbEntries() ? index : -1;
}

void COptionMenu::drawPopup(CDrawContext* context, int32_t hoverIndex) const
{
    const CPoint extent = popupSize();
    const CCoord width = columnWidth();
    context->setFillColor(kPopupBack);
    context->setFrameColor(kPopupLine);
    context->drawRect(CRect(0, 0, extent.x, extent.y), kDrawFilledAndStroked);
    context->setFont(kNormalFontSmall);
    for (int32_t i = 0; i < getNbEntries(); ++i)
    {
        // Same column-major placement as popupIndexAt. Entry 5 with 4 rows lands in column 1, row
        // 1.
        const CCoord left = 1 + (i / rows()) * width;
        const CCoord top = 1 + (i % rows()) * kRowHeight;
        const CRect cell(left, top, left + width, top + kRowHeight);
        const CMenuItem* item = entries_[static_cast<size_t>(i)];
        context->setFontColor(kPopupText);
        if (i == hoverIndex)
        {
            context->setFillColor(kPopupHover);
            context->fillRect(cell);
            context->setFontColor(kWhiteCColor);
        }
        if ((style_ & kCheckStyle) && item->isChecked())
        {
            // The tick takes the current font colour, so it turns white on the hover row.
            context->setFrameColor(context->getFontColor());
            context->setLineWidth(1.5);
            context->drawLine(CPoint(left + 5, top + 8), CPoint(left + 8, top + 11));
            context->drawLine(CPoint(left + 8, top + 11), CPoint(left + 13, top + 4));
            context->setLineWidth(1);
        }
        CRect textRect = cell;
        textRect.left += kCheckSpace;
        context->drawString(item->getTitle(), textRect, kLeftText);
    }
}

void COptionMenu::popupClosed(int32_t index)
{
    // The open flag is cleared even when the pop-up was dismissed, so the next click can open it
    // again.
    popupOpen_ = false;
    if (index < 0 || index >= getNbEntries()) return;
    // The hold keeps the menu alive while the listener runs inside valueChanged.
    SharedPointer<COptionMenu> hold(this);
    beginEdit();
    // The listener is notified even when the chosen entry was already current.
    setCurrent(index);
    invalid();
    valueChanged();
    endEdit();
}

bool COptionMenu::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "COptionMenu") == 0) ||
           CParamDisplay::isTypeOf(className);
}
