#include "gui/COffscreenContext.h"

#include <cstring>

// The image and its drawing are the system's: gui/linux/COffscreenContext.cpp
// (cairo) and gui/windows/COffscreenContext.cpp (GDI+).

bool COffscreenContext::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "COffscreenContext") == 0) ||
           CDrawContext::isTypeOf(className);
}
