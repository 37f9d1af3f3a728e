// zyl-render: the offline render host. See --help.
#include "apps/zyl-render/AudioFile.h"
#include "apps/zyl-render/CommandLine.h"
#include "apps/zyl-render/EffectListing.h"
#include "apps/zyl-render/RenderError.h"
#include "apps/zyl-render/RenderSession.h"
#include "apps/zyl-render/VstHostedEffect.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <unistd.h>

namespace
{
std::atomic<bool> stopRequested{false};
std::atomic<int> stopSignal{0};

extern "C" void requestStop(int signal)
{
    stopSignal.store(signal, std::memory_order_relaxed);
    stopRequested.store(true, std::memory_order_relaxed);
}

// The shell's convention for a program ended by a signal: 128 + its number.
constexpr int kSignalStatusBase = 128;
} // namespace

int main(int argc, char** argv)
{
    CommandLine commandLine;
    if (const auto status = parseCommandLine(argc, argv, commandLine)) return *status;
    try
    {
        commandLine.render.progress = !commandLine.quiet && isatty(STDERR_FILENO) != 0;
        RenderSession session(commandLine.render, vstEffectFactory(commandLine.pluginPath));
        if (commandLine.list)
        {
            std::cout << session.dryRun(commandLine.pluginPath);
            return 0;
        }
        // An interrupted render, whether by Ctrl-C, kill or a closed
        // terminal, removes its unfinished file before it ends.
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            std::signal(signal, requestStop);
        session.setStopFlag(&stopRequested);
        const RenderReport report = session.run();
        for (const std::string& note : report.notes)
            std::cerr << "zyl-render: " << note << "\n";
        // Standard output may carry the audio itself.
        (commandLine.render.output == kStandardStream ? std::cerr : std::cout)
            << formatSummary(report);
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
    const int signal = stopSignal.load(std::memory_order_relaxed);
    return signal != 0 ? kSignalStatusBase + signal : 1;
}
