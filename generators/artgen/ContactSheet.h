#pragma once

#include <string>

// Renders every bitmap of the catalogue onto one PNG, each labelled with its
// resource number, size and frame count; strips are laid out frame by frame
// over a checkerboard so that transparency shows. Returns false on failure.
bool writeContactSheet(const std::string& path);
