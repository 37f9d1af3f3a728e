#pragma once

#include <string>

// Our code speaks UTF-8; the system's wide ("W") functions speak UTF-16.
// Invalid sequences become U+FFFD rather than failing.

// A null pointer gives an empty text.
std::wstring toWide(const char* utf8);
std::string toUtf8(const wchar_t* utf16);
