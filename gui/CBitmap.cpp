#include "gui/CBitmap.h"

#include "gui/ResourceRegistry.h"

#include <cstring>

// Decoding and drawing are the system's: gui/linux/CBitmap.cpp (cairo) and
// gui/windows/CBitmap.cpp (GDI+).

CBitmap::CBitmap(int id) : resourceId_(id)
{
    if (const EmbeddedPng* png = findEmbeddedPng(id)) decode(png->data, png->size);
}

CBitmap::CBitmap(const unsigned char* pngData, std::size_t size)
{
    decode(pngData, size);
}

bool CBitmap::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CBitmap") == 0) ||
           CBaseObject::isTypeOf(className);
}
