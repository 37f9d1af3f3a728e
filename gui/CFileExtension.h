#pragma once

#include <string>

// A file type for the file selector: a description and an extension
// without the dot.
class CFileExtension
{
  public:
    CFileExtension(const char* desc, const char* ext)
        : description(desc ? desc : ""), extension(ext ? ext : "")
    {
    }
    const std::string& getDescription() const { return description; }
    const std::string& getExtension() const { return extension; }

  private:
    std::string description;
    std::string extension;
};
