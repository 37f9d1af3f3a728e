#include "gui/CDrawContext.h"

#include <cstring>

// The drawing itself is the system's: gui/linux/CDrawContext.cpp (cairo) and
// gui/windows/CDrawContext.cpp (GDI+).

void CDrawContext::setFont(CFontRef newFont, CCoord size, int32_t style)
{
    if (!newFont) return;
    font_ = newFont;
    fontSize_ = size > 0 ? size : newFont->getSize();
    fontStyle_ = style >= 0 ? style : newFont->getStyle();
}

bool CDrawContext::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CDrawContext") == 0) ||
           CBaseObject::isTypeOf(className);
}
