// A plug-in library opened the way this system's hosts open one (dlopen on
// Linux, LoadLibrary on Windows), so that the host library and its tests
// drive the same binary interface on both.
#pragma once

#include <string>

class SharedLibrary
{
  public:
    SharedLibrary() = default;
    // Unloads the library.
    ~SharedLibrary();

    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // path is UTF-8. A bare file name is a file in the working folder, never
    // a name for the system's library search. False (with error()) when the
    // library cannot be loaded or one is already loaded.
    bool open(const std::string& path);
    bool isOpen() const { return handle_ != nullptr; }
    // An exported symbol; null when the library has none of that name.
    void* symbol(const char* name) const;
    const std::string& error() const { return lastError_; }

  private:
    void* handle_ = nullptr;
    std::string lastError_;
};
