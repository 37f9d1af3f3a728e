#pragma once

#include <chrono>
#include <string>
#include <vector>

// Running a desktop helper program (xdg-open, xdg-mime, zenity) from inside a
// host process: directly, never through a shell, with a bounded wait.
//
// The program runs as a grandchild that a short-lived helper process waits
// for and reports back through a pipe; the helper itself is re-parented to
// init. So a program that outlives the wait (xdg-open keeps a viewer in the
// foreground on plain X desktops) never becomes a zombie of the host, and the
// host's own SIGCHLD handling is never disturbed. The program gets /dev/null
// as input and error output, no descriptor of the host, default signal
// dispositions and an empty signal mask, and its own session.

struct ChildRun
{
    enum class State
    {
        NotRun,   // the program or a process for it could not be started
        TimedOut, // still running when the wait ended; it is left to run
        Finished,
    };
    State state = State::NotRun;
    // Finished: the exit status, or -1 when a signal ended the program.
    // 127 means the program could not be executed.
    int exitCode = -1;
    // Standard output, when asked for, up to kMaxOutputBytes.
    std::string output;

    static constexpr std::size_t kMaxOutputBytes = 64 * 1024;
};

// A negative timeout waits for the program however long it runs (a message
// box the user has to acknowledge). Window thread; any thread will do.
ChildRun runChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                         std::chrono::milliseconds timeout, bool captureOutput) noexcept;

// The executable file `name` in the colon-separated folder list searchPath
// (empty entries and relative folders are skipped: a host's working folder
// must not decide which program runs); empty when there is none.
std::string findProgram(const char* name, const std::string& searchPath) noexcept;

// The PATH of this process, or the usual system folders when it is unset.
std::string processSearchPath() noexcept;
