/*
 * Loads the library with dlopen and keeps the handle until the destructor's dlclose; symbol
 * returns null while nothing is loaded.
 */
#include "vst/host/SharedLibrary.h"

#include <dlfcn.h>

SharedLibrary::~SharedLibrary()
{
    if (handle_ != nullptr) dlclose(handle_);
}

bool SharedLibrary::open(const std::string& path)
{
    if (handle_ != nullptr)
    {
        lastError_ = "a library is already loaded";
        return false;
    }
    // dlopen searches the library path for a name without a slash.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW resolves every symbol at load time, so missing dependencies fail here rather than
    // at a first call.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr)
    {
        const char* message = dlerror();
        lastError_ = message != nullptr ? message : "dlopen failed";
        return false;
    }
    return true;
}

void* SharedLibrary::symbol(const char* name) const
{
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}
