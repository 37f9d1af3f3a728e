/*
 * Converts between UTF-8 and UTF-16 with the system conversion functions in two passes each: the
 * first learns the output length, and the second fills a string of exactly that size.
 */
#include "gui/windows/WideText.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <windows.h>

std::wstring toWide(const char* utf8)
{
    if (!utf8 || !*utf8) return {};
    const size_t length = std::strlen(utf8);
    // The system functions take int lengths, so longer input gives an empty result.
    if (length > INT_MAX) return {};
    const int n = static_cast<int>(length);
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8, n, nullptr, 0);
    if (count <= 0) return {};
    std::wstring out(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, n, out.data(), count);
    return out;
}

std::string toUtf8(const wchar_t* utf16)
{
    if (!utf16 || !*utf16) return {};
    const size_t length = std::wcslen(utf16);
    if (length > INT_MAX) return {};
    const int n = static_cast<int>(length);
    const int count = WideCharToMultiByte(CP_UTF8, 0, utf16, n, nullptr, 0, nullptr, nullptr);
    if (count <= 0) return {};
    std::string out(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16, n, out.data(), count, nullptr, nullptr);
    return out;
}
