/*
 * Builds the zenity warning command, with the text escaped for markup and backslash escapes and
 * the title passed through; for example the text a<b\c becomes a&lt;b\\c and therefore shows
 * exactly as given.
 */
#include "gui/linux/ZenityCommand.h"

std::string escapeForZenity(const char* text)
{
    std::string escaped;
    // A null text stops the loop at once and gives an empty string.
    for (const char* c = text; c != nullptr && *c != '\0'; ++c)
    {
        switch (*c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '\\':
            escaped += "\\\\";
            break;
        default:
            escaped += *c;
        }
    }
    return escaped;
}

std::vector<std::string> zenityArguments(const char* text, const char* title)
{
    // "--name=value" in one argument: a value starting with '-' is never
    // taken for an option.
    return {"zenity", "--warning", std::string("--title=") + (title != nullptr ? title : ""),
            "--text=" + escapeForZenity(text)};
}
