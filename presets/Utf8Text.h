#pragma once

#include <cstddef>

// Cutting 8-bit texts that carry UTF-8 (preset names, typed text) to a byte
// limit without splitting a character. Only a cut that would fall inside a
// multi-byte sequence moves back to the sequence's start; bytes that are not
// UTF-8 are kept as they are. Nothing past maxBytes of text is ever read,
// so text may be a fixed field without a terminator.

// Any thread. The bytes of text, up to its terminator and at most maxBytes,
// that form whole characters.
std::size_t wholeCharacterLength(const char* text, std::size_t maxBytes) noexcept;

// Any thread. Copies those bytes (at most capacity - 1 of them) to out and
// terminates it; answers the bytes copied. out and text may be the same.
std::size_t copyWholeCharacters(char* out, std::size_t capacity, const char* text,
                                std::size_t maxBytes) noexcept;
