/*
 * Implements the font description's construction and type check, and defines the standard fonts as
 * file-local objects of static lifetime, each reachable only through its exported pointer
 * constant.
 */
#include "gui/CFontDesc.h"

#include <cstring>

// A null name is stored as an empty string, so getName can return a reference without a null
// check.
CFontDesc::CFontDesc(const char* name, CCoord size, int32_t style)
    : name_(name ? name : ""), size_(size), style_(style)
{
}

// An exact match on its own class name, or any name the base accepts; a null name goes straight to
// the base.
bool CFontDesc::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFontDesc") == 0) ||
           CBaseObject::isTypeOf(className);
}

namespace
{
// Sizes in pixels, the classic desktop ladder of the standard fonts.
CFontDesc systemFont("Arial", 12, kBoldFace);
CFontDesc normalFontVeryBig("Arial", 18);
CFontDesc normalFontBig("Arial", 14);
CFontDesc normalFont("Arial", 12);
CFontDesc normalFontSmall("Arial", 11);
CFontDesc normalFontSmaller("Arial", 10);
CFontDesc normalFontVerySmall("Arial", 9);
CFontDesc symbolFont("Symbol", 12);
} // namespace

const CFontRef kSystemFont = &systemFont;
const CFontRef kNormalFontVeryBig = &normalFontVeryBig;
const CFontRef kNormalFontBig = &normalFontBig;
const CFontRef kNormalFont = &normalFont;
const CFontRef kNormalFontSmall = &normalFontSmall;
const CFontRef kNormalFontSmaller = &normalFontSmaller;
const CFontRef kNormalFontVerySmall = &normalFontVerySmall;
const CFontRef kSymbolFont = &symbolFont;
