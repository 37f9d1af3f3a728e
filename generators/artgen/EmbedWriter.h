#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct EmbeddedFile
{
    int id;
    std::string path; // absolute path of the PNG
    std::size_t size; // bytes
};

// Writes a C++ source that pulls each PNG in with the assembler's .incbin
// (read-only, hidden symbols) and defines the registry table over them.
// Returns false when the file cannot be written.
bool writeEmbeddingSource(const std::string& outPath, const std::vector<EmbeddedFile>& files);
