#pragma once

#include <string>
#include <vector>

// The argument list that shows a message with zenity. zenity reads --text as
// Pango markup after undoing backslash escapes, so the text is escaped for
// both; the title is plain text.
std::vector<std::string> zenityArguments(const char* text, const char* title);

// text with '&', '<', '>' as markup entities and '\' doubled.
std::string escapeForZenity(const char* text);
