// The command line of zyl-render, parsed with CLI11.
#pragma once

#include "apps/zyl-render/RenderSession.h"

#include <optional>
#include <string>

struct CommandLine
{
    RenderOptions render;
    std::string pluginPath;
    bool list = false;
    bool quiet = false;
};

// Fills `out`; returns an exit status when the program should end at once
// (help shown, or a usage error already reported on standard error).
std::optional<int> parseCommandLine(int argc, const char* const* argv, CommandLine& out);

// The plug-in used without --plugin: the one beside the program, else the
// one built in the same tree.
std::string defaultPluginPath();
