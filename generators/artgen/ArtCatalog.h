#pragma once

// Every bitmap the library embeds: resource number, size, frame count and
// the painter that draws it. Strips stack their frames vertically.

#include "Paint.h"

#include <span>

struct ArtPiece
{
    int id;
    int width;
    int height;
    int frames;
    PaintFrame paint;
    const char* what;
};

std::span<const ArtPiece> artCatalog();

// Draws all frames of piece into a new image surface (caller destroys it).
cairo_surface_t* renderPiece(const ArtPiece& piece);
