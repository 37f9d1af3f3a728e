/*
 * Root of the isTypeOf chain: only its own name matches.
 */
#include "gui/CBaseObject.h"

#include <cstring>

bool CBaseObject::isTypeOf(const char* className) const
{
    return className && std::strcmp(className, "CBaseObject") == 0;
}
