#pragma once

#include <string>

// A file type for the file selector: a description and an extension
// without the dot.
class CFileExtension
{
  public:
    CFileExtension(const char* desc, const char* ext)
        : description_(desc ? desc : ""), extension_(ext ? ext : "")
    {
    }
    const std::string& getDescription() const { return description_; }
    const std::string& getExtension() const { return extension_; }

  private:
    std::string description_;
    std::string extension_;
};
