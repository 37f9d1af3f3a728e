#pragma once

#include "platform/ByteBuffer.h"

#include <cstddef>

// Reads a whole regular file, opened for reading only, into out. False, with
// out empty, when the file is missing, not a regular file, larger than
// maxBytes (refused before anything is read), changes size while being read,
// or memory is short. The file is closed on every path.
bool readWholeFile(const char* path, std::size_t maxBytes, ByteBuffer& out) noexcept;
