#pragma once

#include <cstddef>

// Bitmaps are compiled into the library as PNG bytes and addressed by their
// resource number, so nothing is read from disk at run time. The toolkit
// owns no pictures: whoever uses it hands it the table of its own (the
// editor hands its artwork, resources/EditorArtwork.h), and a bitmap made
// from a number looks it up there.
struct EmbeddedPng
{
    int id;                    // resource number
    const unsigned char* data; // complete PNG file bytes
    std::size_t size;          // bytes in data
};

// Any thread, before the bitmaps that need it are made: the table
// findEmbeddedPng searches from now on (numbers unique). Handing the same
// table again changes nothing.
void setEmbeddedPngs(const EmbeddedPng* table, std::size_t count);

// Any thread. The entry with this resource number, or nullptr (also while
// no table was handed over).
const EmbeddedPng* findEmbeddedPng(int id);
