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

// A table of bitmaps with its length, as one record so that a reader never
// pairs one table's entries with another's count. Static data: the toolkit
// keeps its address, and the bitmaps made from it may outlive any editor.
struct EmbeddedPngTable
{
    const EmbeddedPng* entries;
    std::size_t count;
};

// Any thread, before the bitmaps that need it are made: the table
// findEmbeddedPng searches from now on (numbers unique). The table must live
// as long as the program (or the library that holds it); nothing is copied
// or allocated, so an unloaded plug-in leaves nothing behind.
void setEmbeddedPngs(const EmbeddedPngTable& table);

// Any thread. The entry with this resource number, or nullptr (also while
// no table was handed over).
const EmbeddedPng* findEmbeddedPng(int id);
