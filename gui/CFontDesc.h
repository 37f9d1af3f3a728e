#pragma once

#include "gui/CBaseObject.h"
#include "gui/GuiTypes.h"

#include <string>

enum CTxtFace : int32_t
{
    kNormalFace = 0,
    kBoldFace = 1 << 1,
    kItalicFace = 1 << 2,
};

// A font by family name, size in pixels and face. Families are resolved by
// fontconfig, so "Arial" falls back to a metric-compatible or default sans.
class CFontDesc : public CBaseObject
{
  public:
    CFontDesc(const char* name, CCoord size, int32_t style = kNormalFace);

    const std::string& getName() const { return name_; }
    CCoord getSize() const { return size_; }
    int32_t getStyle() const { return style_; }
    void setSize(CCoord newSize) { size_ = newSize; }
    void setStyle(int32_t newStyle) { style_ = newStyle; }

    bool isTypeOf(const char* className) const override;

  private:
    std::string name_;
    CCoord size_;
    int32_t style_;
};

using CFontRef = CFontDesc*;

// The standard fonts. They live as long as the library and never reach a
// count of zero (their owning reference is never given back).
extern const CFontRef kSystemFont;
extern const CFontRef kNormalFontVeryBig;
extern const CFontRef kNormalFontBig;
extern const CFontRef kNormalFont;
extern const CFontRef kNormalFontSmall;
extern const CFontRef kNormalFontSmaller;
extern const CFontRef kNormalFontVerySmall;
extern const CFontRef kSymbolFont;
