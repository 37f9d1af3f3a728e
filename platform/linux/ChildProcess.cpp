#include "platform/linux/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

// Descriptors the children use are moved to 3 and above, so that putting
// them on 0, 1 and 2 in the child never overwrites one with another (a host
// may run with its standard descriptors closed).
int aboveStandard(int fd)
{
    if (fd < 0 || fd > 2) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

struct Descriptors
{
    int status[2] = {-1, -1};
    int output[2] = {-1, -1};
    int devNull = -1;

    bool open(bool captureOutput)
    {
        if (::pipe2(status, O_CLOEXEC) != 0) return false;
        if (captureOutput && ::pipe2(output, O_CLOEXEC) != 0) return false;
        devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        for (int* fd : {&status[0], &status[1], &output[0], &output[1], &devNull})
            *fd = aboveStandard(*fd);
        return status[0] >= 0 && status[1] >= 0 && devNull >= 0 &&
               (!captureOutput || (output[0] >= 0 && output[1] >= 0));
    }
    static void closeOne(int& fd)
    {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    ~Descriptors()
    {
        for (int* fd : {&status[0], &status[1], &output[0], &output[1], &devNull})
            closeOne(*fd);
    }
};

// Only async-signal-safe calls from here to the next marker: the children
// are forks of a process whose other threads may hold any lock.

void closeFrom(int first, int limit)
{
    if (::close_range(static_cast<unsigned>(first), ~0U, 0) == 0) return;
    for (int fd = first; fd < limit; ++fd)
        ::close(fd);
}

void putOn(int fd, int target)
{
    if (fd == target)
        ::fcntl(fd, F_SETFD, 0);
    else
        ::dup2(fd, target);
}

void defaultSignal(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    ::sigaction(signal, &action, nullptr);
}

[[noreturn]] void runProgram(const char* program, char* const* argv, const Descriptors& fds,
                             int descriptorLimit)
{
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Hosts commonly ignore SIGPIPE, and an ignored signal stays ignored
    // across exec.
    defaultSignal(SIGPIPE);
    putOn(fds.devNull, 0);
    putOn(fds.output[1] >= 0 ? fds.output[1] : fds.devNull, 1);
    putOn(fds.devNull, 2);
    closeFrom(3, descriptorLimit);
    ::execve(program, argv, environ);
    ::_exit(127);
}

// The helper between the host and the program: waits for the program and
// writes its wait status (one int, an atomic pipe write) to the host.
[[noreturn]] void superviseProgram(const char* program, char* const* argv, const Descriptors& fds,
                                   int descriptorLimit)
{
    // A host that ignores SIGCHLD would make waitpid lose the status.
    defaultSignal(SIGCHLD);
    ::setsid();
    const pid_t child = ::fork();
    if (child < 0) ::_exit(1);
    if (child == 0) runProgram(program, argv, fds, descriptorLimit);

    // Nothing of the host stays open in the helper while the program runs.
    const int report = fds.status[1];
    if (report != 3) ::dup2(report, 3);
    closeFrom(4, descriptorLimit);

    int status = 0;
    pid_t waited;
    while ((waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR)
    {
    }
    if (waited != child) ::_exit(1);
    while (::write(3, &status, sizeof status) < 0 && errno == EINTR)
    {
    }
    ::_exit(0);
}

// End of the async-signal-safe part.

int descriptorLimit()
{
    rlimit limit{};
    constexpr int kHighest = 65536; // bound for the fallback close loop
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kHighest;
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, kHighest));
}

using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point deadline, bool unbounded)
{
    if (unbounded) return -1;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60 * 60 * 1000));
}

// Reads what the program reports until it has finished and closed its
// output, or the time is up.
void collect(Descriptors& fds, Clock::time_point deadline, bool unbounded, ChildRun& run)
{
    int status = 0;
    std::size_t statusBytes = 0;
    bool statusOpen = true;
    char buffer[4096];
    while (statusOpen || fds.output[0] >= 0)
    {
        pollfd watch[2];
        nfds_t count = 0;
        if (statusOpen) watch[count++] = {fds.status[0], POLLIN, 0};
        if (fds.output[0] >= 0) watch[count++] = {fds.output[0], POLLIN, 0};
        const int ready = ::poll(watch, count, millisecondsLeft(deadline, unbounded));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        for (nfds_t i = 0; i < count; ++i)
        {
            if (watch[i].revents == 0) continue;
            if (watch[i].fd == fds.status[0])
            {
                const ssize_t n =
                    ::read(fds.status[0], reinterpret_cast<char*>(&status) + statusBytes,
                           sizeof status - statusBytes);
                if (n < 0 && errno == EINTR) continue;
                if (n > 0) statusBytes += static_cast<std::size_t>(n);
                if (n <= 0 || statusBytes == sizeof status) statusOpen = false;
            }
            else
            {
                const ssize_t n = ::read(fds.output[0], buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0)
                {
                    Descriptors::closeOne(fds.output[0]);
                    continue;
                }
                const std::size_t room = ChildRun::kMaxOutputBytes - run.output.size();
                run.output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
            }
        }
    }
    if (statusBytes == sizeof status)
    {
        run.state = ChildRun::State::Finished;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    else if (statusOpen)
        run.state = ChildRun::State::TimedOut;
    else
        run.state = ChildRun::State::NotRun; // the helper died before reporting
}

} // namespace

ChildRun runChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                         std::chrono::milliseconds timeout, bool captureOutput) noexcept
{
    ChildRun run;
    try
    {
        const bool unbounded = timeout.count() < 0;
        const Clock::time_point deadline = Clock::now() + (unbounded ? Clock::duration() : timeout);
        // Everything the children need is made before forking: they may not
        // allocate.
        std::vector<std::string> argvStrings = arguments;
        if (argvStrings.empty()) argvStrings.push_back(program);
        std::vector<char*> argv;
        for (std::string& a : argvStrings)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int limit = descriptorLimit();

        Descriptors fds;
        if (program.empty() || !fds.open(captureOutput)) return run;
        const pid_t helper = ::fork();
        if (helper == 0)
        {
            // The helper's own child does the work and is orphaned at once,
            // so the host only ever waits for this quick exit.
            const pid_t supervisor = ::fork();
            if (supervisor == 0) superviseProgram(program.c_str(), argv.data(), fds, limit);
            ::_exit(supervisor < 0 ? 1 : 0);
        }
        Descriptors::closeOne(fds.status[1]);
        Descriptors::closeOne(fds.output[1]);
        if (helper < 0) return run;
        // ECHILD here means the host ignores SIGCHLD: the kernel reaped it.
        while (::waitpid(helper, nullptr, 0) < 0 && errno == EINTR)
        {
        }
        collect(fds, deadline, unbounded, run);
    }
    catch (...)
    {
        run = ChildRun();
    }
    return run;
}

std::string findProgram(const char* name, const std::string& searchPath) noexcept
{
    try
    {
        if (name == nullptr || name[0] == '\0') return {};
        std::size_t start = 0;
        while (start <= searchPath.size())
        {
            std::size_t end = searchPath.find(':', start);
            if (end == std::string::npos) end = searchPath.size();
            const std::string folder = searchPath.substr(start, end - start);
            start = end + 1;
            if (folder.empty() || folder[0] != '/') continue;
            const std::string candidate = folder + "/" + name;
            struct stat info
            {
            };
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
    }
    catch (...)
    {
    }
    return {};
}

std::string processSearchPath() noexcept
{
    try
    {
        const char* path = std::getenv("PATH");
        return path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    }
    catch (...)
    {
        return {};
    }
}
