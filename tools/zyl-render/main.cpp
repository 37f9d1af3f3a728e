// zyl-render: the offline render host. See --help.
#include "tools/zyl-render/CommandLine.h"
#include "tools/zyl-render/EffectListing.h"
#include "tools/zyl-render/RenderError.h"
#include "tools/zyl-render/RenderSession.h"
#include "tools/zyl-render/VstHostedEffect.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <unistd.h>

namespace
{
// Set by the signal handler and checked by the render loop before each block.
std::atomic<bool> stopRequested{false};

// Does nothing but store to an atomic flag.
extern "C" void requestStop(int)
{
    stopRequested.store(true, std::memory_order_relaxed);
}
} // namespace

int main(int argc, char** argv)
{
    CommandLine commandLine;
    // A returned status means the program should exit now, for example after help or a usage
    // error.
    if (const auto status = parseCommandLine(argc, argv, commandLine)) return *status;
    try
    {
        const EffectFactory factory = vstEffectFactory(commandLine.pluginPath);
        if (commandLine.list)
        {
            const auto effect = factory();
            std::cout << listEffect(*effect, commandLine.pluginPath);
            return 0;
        }
        // An interrupted render removes its unfinished file before it ends.
        std::signal(SIGINT, requestStop);
        std::signal(SIGTERM, requestStop);
        // The progress bar is shown only when not quiet and stderr is a terminal.
        commandLine.render.progress = !commandLine.quiet && isatty(STDERR_FILENO) != 0;
        RenderSession session(commandLine.render, factory);
        // The flag is static, so it outlives the session.
        session.setStopFlag(&stopRequested);
        std::cout << formatSummary(session.run());
        return 0;
    }
    catch (const RenderError& e)
    {
        std::cerr << "zyl-render: " << e.what() << "\n";
    }
    catch (const std::exception& e)
    {
        std::cerr << "zyl-render: unexpected failure: " << e.what() << "\n";
    }
    // Both error paths fall through to exit status 1.
    return 1;
}
