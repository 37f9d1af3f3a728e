#pragma once

#include "gui/ResourceRegistry.h"

#include <cstddef>

// The editor's bitmaps as PNG files, one entry per resource number
// (resources/ArtworkIds.h), in any order, numbers unique. The table is
// generated at build time by generators/artgen and compiled into zyl_artwork
// (resources/CMakeLists.txt); the editor hands it to the toolkit with
// setEmbeddedPngs(kEditorArtwork) before it makes a bitmap.
extern const EmbeddedPng kEmbeddedPngs[];
extern const std::size_t kEmbeddedPngCount;
// Both as the one record the editor hands to setEmbeddedPngs.
extern const EmbeddedPngTable kEditorArtwork;
