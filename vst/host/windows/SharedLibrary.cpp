/*
 * Loads the library with LoadLibraryW after converting the UTF-8 path to UTF-16, and frees it in
 * the destructor; symbol returns null while nothing is loaded. Load failures are reported through
 * error() with the Windows error code and its system text.
 */
#include "vst/host/SharedLibrary.h"

#include <windows.h>

#include <string>

namespace
{

std::wstring widen(const std::string& text)
{
    // The first call, with no buffer, only counts the UTF-16 units; a zero result also covers
    // empty input or invalid UTF-8, both of which widen returns as an empty string.
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                          static_cast<int>(text.size()), nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), units);
    return wide;
}

std::string systemMessage(DWORD code)
{
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, text, sizeof text, nullptr);
    std::string message = length > 0 ? std::string(text, length) : std::string();
    // System message text may end with a line break, which is trimmed so the text sits at the end
    // of the error line.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return "LoadLibrary failed (error " + std::to_string(code) + ")" +
           (message.empty() ? "" : ": " + message);
}

} // namespace

SharedLibrary::~SharedLibrary()
{
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

bool SharedLibrary::open(const std::string& path)
{
    if (handle_ != nullptr)
    {
        lastError_ = "a library is already loaded";
        return false;
    }
    std::wstring file = widen(path);
    if (file.empty())
    {
        lastError_ = "the path is empty or not UTF-8";
        return false;
    }
    // LoadLibrary searches the system folders for a name without a folder.
    if (file.find_first_of(L"\\/") == std::wstring::npos) file = L".\\" + file;
    handle_ = LoadLibraryW(file.c_str());
    if (handle_ == nullptr)
    {
        lastError_ = systemMessage(GetLastError());
        return false;
    }
    return true;
}

void* SharedLibrary::symbol(const char* name) const
{
    if (handle_ == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}
