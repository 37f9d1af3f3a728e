// CNewFileSelector as a desktop dialog program run as a child process.

#include "gui/CNewFileSelector.h"

#include "gui/CFrame.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// How long one wait for the dialog lasts before the frame is served again:
// 20 ms keeps the window at display rate without spinning.
constexpr int kServeIntervalMs = 20;

bool isExecutable(const std::string& path)
{
    return access(path.c_str(), X_OK) == 0;
}

bool inPath(const char* name)
{
    const char* path = std::getenv("PATH");
    // Without PATH, a fixed fallback is searched. Entries are split on ':' and empty ones, as in
    // "/a::/b" or after a trailing colon, are skipped; the loop ends after the last piece, which
    // has no colon.
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size())
    {
        const size_t end = dirs.find(':', start);
        const std::string dir =
            dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && isExecutable(dir + "/" + name)) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

std::string defaultProgram()
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const bool kde = desktop && std::strstr(desktop, "KDE");
    // On a KDE desktop kdialog is preferred; elsewhere zenity comes first. An empty result makes
    // start refuse to run.
    if (kde && inPath("kdialog")) return "kdialog";
    if (inPath("zenity")) return "zenity";
    if (inPath("kdialog")) return "kdialog";
    return {};
}

bool endsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}
} // namespace

CNewFileSelector::CNewFileSelector(CFrame* frame, Style style)
    : frame_(frame), style_(style), dialogProgram_(defaultProgram())
{
}

CNewFileSelector::~CNewFileSelector()
{
    stop();
}

std::vector<std::string> CNewFileSelector::dialogCommand() const
{
    std::vector<std::string> args{dialogProgram_};
    std::string start = initialDirectory_;
    // A save dialog starts at the default name inside the initial directory: "/home/u" and "a.fxp"
    // give "/home/u/a.fxp".
    if (style_ == kSelectSaveFile && !defaultSaveName_.empty())
    {
        if (!start.empty() && !endsWith(start, "/")) start += '/';
        start += defaultSaveName_;
    }
    const bool kdialog = endsWith(dialogProgram_, "kdialog");
    if (kdialog)
    {
        // kdialog takes the start path as a positional argument ("." when there is none) and the
        // filter as one more argument, with one "description (*.ext)" line per extension.
        std::string filter;
        for (const CFileExtension& e : extensions_)
            filter +=
                (filter.empty() ? "" : "\n") + e.getDescription() + " (*." + e.getExtension() + ")";
        if (!title_.empty())
        {
            args.push_back("--title");
            args.push_back(title_);
        }
        args.push_back(style_ == kSelectDirectory  ? "--getexistingdirectory"
                       : style_ == kSelectSaveFile ? "--getsavefilename"
                                                   : "--getopenfilename");
        args.push_back(start.empty() ? "." : start);
        if (style_ != kSelectDirectory && !filter.empty()) args.push_back(filter);
        return args;
    }
    args.push_back("--file-selection");
    if (!title_.empty()) args.push_back("--title=" + title_);
    if (style_ == kSelectSaveFile) args.push_back("--save");
    if (style_ == kSelectDirectory) args.push_back("--directory");
    if (!start.empty())
    {
        // zenity opens a folder given with a trailing slash rather than
        // selecting it as a file name.
        if (style_ != kSelectSaveFile && !endsWith(start, "/")) start += '/';
        args.push_back("--filename=" + start);
    }
    // Each extension becomes its own zenity filter, followed by one catch-all filter. Directory
    // dialogs get no filters.
    if (style_ != kSelectDirectory && !extensions_.empty())
    {
        for (const CFileExtension& e : extensions_)
            args.push_back("--file-filter=" + e.getDescription() + " (*." + e.getExtension() +
                           ") | *." + e.getExtension());
        args.push_back("--file-filter=All files | *");
    }
    return args;
}

bool CNewFileSelector::start()
{
    // Only one dialog runs at a time: a running child, or no dialog program, gives false.
    if (child_ > 0 || dialogProgram_.empty()) return false;
    selected_.clear();
    output_.clear();
    int fds[2];
    // With O_CLOEXEC the pipe reaches the child only as the stdout copy that dup2 makes, and dup2
    // clears the flag on that copy. The child's stdin reads /dev/null.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    const std::vector<std::string> args = dialogCommand();
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that reads see end of file once the child's copy is gone.
    close(fds[1]);
    if (failed != 0)
    {
        close(fds[0]);
        return false;
    }
    // The read end is made non-blocking, so poll drains whatever is there and returns instead of
    // waiting.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    child_ = pid;
    outputFd_ = fds[0];
    return true;
}

bool CNewFileSelector::poll()
{
    // True means no dialog is running, whether it was never started or has already been collected.
    if (child_ <= 0) return true;
    char buffer[512];
    for (;;)
    {
        // Reads until the pipe is empty or closed; a read interrupted by a signal (EINTR) is
        // retried.
        const ssize_t n = read(outputFd_, buffer, sizeof buffer);
        if (n > 0)
            output_.append(buffer, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    int status = 0;
    const pid_t done = waitpid(child_, &status, WNOHANG);
    // The child is still running; output read so far stays in output_ for the next call.
    if (done == 0) return false;
    // Output written just before exit may still sit in the pipe.
    for (ssize_t n; (n = read(outputFd_, buffer, sizeof buffer)) > 0;)
        output_.append(buffer, static_cast<size_t>(n));
    close(outputFd_);
    outputFd_ = -1;
    child_ = 0;
    const size_t line = output_.find('\n');
    const std::string path = output_.substr(0, line);
    // Only a normal exit with status 0 and a non-empty first line counts as a choice. Output
    // "/tmp/a.wav\n" selects /tmp/a.wav, while a dialog that exits non-zero leaves selected_
    // empty.
    if (done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !path.empty())
        selected_ = path;
    return true;
}

void CNewFileSelector::stop()
{
    if (child_ > 0)
    {
        // Sends SIGTERM, then waits in a blocking loop retried on EINTR, so no zombie process is
        // left behind.
        kill(child_, SIGTERM);
        int status = 0;
        while (waitpid(child_, &status, 0) < 0 && errno == EINTR)
        {
        }
        child_ = 0;
    }
    if (outputFd_ >= 0)
    {
        close(outputFd_);
        outputFd_ = -1;
    }
}

bool CNewFileSelector::runModal()
{
    if (!start()) return false;
    // Both references keep this selector and the frame alive while the frame's idle callbacks run
    // inside the loop.
    SharedPointer<CNewFileSelector> hold(this);
    SharedPointer<CFrame> keepFrame(frame_);
    if (frame_) frame_->blockInput(true);
    while (!poll())
    {
        if (frame_) frame_->idle();
        // The frame is served before each wait, and the wait on the pipe ends early once the
        // dialog writes or exits. ::poll names the system call, which the member poll hides.
        pollfd wait{outputFd_, POLLIN, 0};
        ::poll(&wait, 1, kServeIntervalMs);
    }
    if (frame_) frame_->blockInput(false);
    // True only when a path was selected.
    return !selected_.empty();
}

bool CNewFileSelector::run(Callback callback)
{
    // The asynchronous form needs a frame, which keeps calling onIdle until poll reports that the
    // child has finished.
    if (!frame_ || !start()) return false;
    pending_ = std::move(callback);
    waiting_ = true;
    remember(); // given back in finishAsync, onFrameClosing or cancel
    if (frame_) frame_->registerIdleClient(this);
    return true;
}

void CNewFileSelector::onIdle()
{
    if (poll()) finishAsync();
}

void CNewFileSelector::cancel()
{
    // Does nothing unless an asynchronous run is pending, so a second call cannot drop the
    // reference twice.
    if (!waiting_) return;
    waiting_ = false;
    stop();
    if (frame_) frame_->unregisterIdleClient(this);
    pending_ = nullptr;
    forget();
}

void CNewFileSelector::onFrameClosing()
{
    // Kills the dialog, detaches from the closing frame and drops the pending callback without
    // calling it.
    waiting_ = false;
    stop();
    if (frame_) frame_->unregisterIdleClient(this);
    frame_ = nullptr;
    pending_ = nullptr;
    forget();
}
