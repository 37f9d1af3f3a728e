#pragma once

#include <cstddef>

// Bitmaps are compiled into the library as PNG bytes and addressed by their
// resource number, so nothing is read from disk at run time.
//
// The table is generated at build time (tools/artgen, wired in by
// resources/CMakeLists.txt with target_sources(zyl_gui PRIVATE ...)): the
// generated source defines kEmbeddedPngs and kEmbeddedPngCount below, one
// entry per resource number, in any order, numbers unique.
struct EmbeddedPng
{
    int id;                    // resource number
    const unsigned char* data; // complete PNG file bytes
    std::size_t size;          // bytes in data
};

extern const EmbeddedPng kEmbeddedPngs[];
extern const std::size_t kEmbeddedPngCount;

// Any thread. The entry with this resource number, or nullptr.
const EmbeddedPng* findEmbeddedPng(int id);
