#include "gui/ResourceRegistry.h"

const EmbeddedPng* findEmbeddedPng(int id)
{
    // A few dozen entries: a linear search costs nothing next to decoding.
    for (std::size_t i = 0; i < kEmbeddedPngCount; ++i)
    {
        if (kEmbeddedPngs[i].id == id) return &kEmbeddedPngs[i];
    }
    return nullptr;
}
