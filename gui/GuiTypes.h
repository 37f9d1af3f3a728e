/*
 * Plain value types with no ownership or references. Rectangles store their four edges, so width
 * and height are derived, and a rectangle is empty whenever right <= left or bottom <= top.
 * Button, modifier and virtual-key values are small integers; button and modifier masks combine
 * with |.
 */
#pragma once

// The value types every part of the toolkit speaks: coordinates, points,
// rectangles, colours, mouse-button states, event results and key codes.
// All coordinates are frame pixels with y growing downwards.

#include <algorithm>
#include <cstdint>

using CCoord = double;

struct CPoint
{
    CCoord x = 0;
    CCoord y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(CCoord xIn, CCoord yIn) : x(xIn), y(yIn) {}
    CPoint& offset(CCoord dx, CCoord dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    constexpr bool operator==(const CPoint&) const = default;
};

struct CRect
{
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b)
    {
    }
    // Origin plus size: (10,20) with 30 by 40 gives edges 10, 20, 40, 60.
    constexpr CRect(const CPoint& origin, CCoord width, CCoord height)
        : left(origin.x), top(origin.y), right(origin.x + width), bottom(origin.y + height)
    {
    }

    constexpr CCoord getWidth() const { return right - left; }
    constexpr CCoord getHeight() const { return bottom - top; }
    constexpr CCoord width() const { return right - left; }
    constexpr CCoord height() const { return bottom - top; }
    constexpr CPoint getTopLeft() const { return {left, top}; }
    // This is written as a negation, so a NaN edge also counts as empty, and so does a zero-width
    // rectangle.
    constexpr bool isEmpty() const { return !(right > left && bottom > top); }

    // Half-open: the right and bottom edges belong to the next rectangle.
    constexpr bool pointInside(const CPoint& p) const
    {
        // (0,0,10,10) contains (9.5,0) but not (10,0).
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool rectOverlap(const CRect& r) const
    {
        // The comparisons are strict, so (0,0,10,10) and (10,0,20,10), which only share an edge,
        // do not overlap.
        return r.left < right && r.right > left && r.top < bottom && r.bottom > top;
    }
    CRect& offset(CCoord dx, CCoord dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    // moveTo keeps the size by offsetting by the distance to the new top-left.
    CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
    CRect& setWidth(CCoord w)
    {
        right = left + w;
        return *this;
    }
    CRect& setHeight(CCoord h)
    {
        bottom = top + h;
        return *this;
    }
    // Intersection; an empty result has zero width or height.
    CRect& bound(const CRect& r)
    {
        left = std::max(left, r.left);
        top = std::max(top, r.top);
        // Right and bottom are raised to at least the new left and top, so disjoint rectangles
        // give zero size, never negative: (0,0,10,10) bounded by (20,0,30,10) gives (20,0,20,10).
        right = std::max(left, std::min(right, r.right));
        bottom = std::max(top, std::min(bottom, r.bottom));
        return *this;
    }
    CRect& unite(const CRect& r)
    {
        // Empty rectangles are ignored on either side, so uniting (5,5,8,8) into a default CRect
        // gives (5,5,8,8), not (0,0,8,8).
        if (r.isEmpty()) return *this;
        if (isEmpty()) return *this = r;
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
        return *this;
    }
    constexpr bool operator==(const CRect&) const = default;
};

struct CColor
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    // Alpha defaults to opaque, so a colour given only red, green and blue is opaque;
    // kTransparentCColor sets 0 explicitly.
    uint8_t alpha = 255;
    constexpr bool operator==(const CColor&) const = default;
};

inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kTransparentCColor{0, 0, 0, 0};

// Mouse buttons and modifier keys held during a mouse event.
enum CButton : int32_t
{
    // Flags combine bitwise: a shift-left-click is kLButton | kShift = 2 | 16 = 18.
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kDoubleClick = 1 << 7,
};

class CButtonState
{
  public:
    constexpr CButtonState(int32_t s = 0) : state_(s) {}
    constexpr int32_t getButtonState() const { return state_; }
    // Only Shift, Control and Alt are kept, so state 18 gives 16.
    constexpr int32_t getModifierState() const { return state_ & (kShift | kControl | kAlt); }
    constexpr bool isLeftButton() const { return (state_ & kLButton) != 0; }
    constexpr bool isRightButton() const { return (state_ & kRButton) != 0; }
    constexpr bool isDoubleClick() const { return (state_ & kDoubleClick) != 0; }
    // The implicit conversion and operator& both allow tests like buttons & kLButton.
    constexpr operator int32_t() const { return state_; }
    constexpr int32_t operator&(int32_t mask) const { return state_ & mask; }
    constexpr bool operator==(const CButtonState& o) const { return state_ == o.state_; }
    constexpr bool operator==(int32_t s) const { return state_ == s; }

  private:
    int32_t state_;
};

enum CMouseEventResult
{
    kMouseEventNotImplemented = 0,
    kMouseEventHandled,
    kMouseEventNotHandled,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
    kMouseMoveEventHandledButDontNeedMoreEvents,
};

enum CHoriTxtAlign
{
    kLeftText = 0,
    kCenterText,
    kRightText,
};

enum CDrawStyle
{
    kDrawStroked = 0,
    kDrawFilled,
    kDrawFilledAndStroked,
};

// A key event as the VST editor interface passes it: an ASCII character or
// a virtual key, plus modifiers.
struct VstKeyCode
{
    // character carries the key when virt is 0; otherwise virt holds a VstVirtualKey.
    int32_t character = 0;
    unsigned char virt = 0;
    unsigned char modifier = 0;
};

enum VstVirtualKey : unsigned char
{
    // The values start at 1, so a virt of 0 means no virtual key.
    VKEY_BACK = 1,
    VKEY_TAB = 2,
    VKEY_CLEAR = 3,
    VKEY_RETURN = 4,
    VKEY_PAUSE = 5,
    VKEY_ESCAPE = 6,
    VKEY_SPACE = 7,
    VKEY_NEXT = 8,
    VKEY_END = 9,
    VKEY_HOME = 10,
    VKEY_LEFT = 11,
    VKEY_UP = 12,
    VKEY_RIGHT = 13,
    VKEY_DOWN = 14,
    VKEY_PAGEUP = 15,
    VKEY_PAGEDOWN = 16,
    VKEY_SELECT = 17,
    VKEY_PRINT = 18,
    VKEY_ENTER = 19,
    VKEY_SNAPSHOT = 20,
    VKEY_INSERT = 21,
    VKEY_DELETE = 22,
};

enum VstModifierKey : unsigned char
{
    // These modifier bits have different values from the CButton modifier bits.
    MODIFIER_SHIFT = 1 << 0,
    MODIFIER_ALTERNATE = 1 << 1,
    MODIFIER_COMMAND = 1 << 2,
    MODIFIER_CONTROL = 1 << 3,
};
