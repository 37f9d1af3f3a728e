/*
 * Opens a document by running xdg-open on its absolute path and turns the child's outcome into a
 * DocumentOpener result. open checks that the path exists, resolves it, looks xdg-open up in the
 * configured or process search path and runs it for at most openWait_. On exit status 4 it asks
 * xdg-mime, through typeHasNoApplication, whether the type has a default application. Any
 * exception ends as Failed.
 */
#include "platform/linux/XdgDocumentOpener.h"

#include "platform/linux/ChildProcess.h"

#include <climits>
#include <cstdlib>
#include <new>
#include <sys/stat.h>

namespace
{

// Exit statuses of xdg-open (xdg-utils 1.1.3).
constexpr int kXdgOpenNoMethod = 3;
constexpr int kXdgOpenOperationFailed = 4;

// Strips spaces, tabs and line ends from both ends, e.g. " text/plain\n" gives "text/plain"; empty
// or all-blank text gives an empty string.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// xdg-open takes an argument starting with '-' for an option and one with
// "scheme:" before any '/' for a URL; an absolute path is neither.
bool absolutePath(const char* path, std::string& absolute)
{
    // A leading '/' passes through unchanged; any other path goes through realpath, which fails
    // for a path that no longer exists or does not resolve within PATH_MAX.
    if (path[0] == '/')
    {
        absolute = path;
        return true;
    }
    char resolved[PATH_MAX];
    if (::realpath(path, resolved) == nullptr) return false;
    absolute = resolved;
    return true;
}

} // namespace

DocumentOpener::Result XdgDocumentOpener::open(const char* path) noexcept
{
    try
    {
        struct stat info
        {
        };
        // stat runs first, so a missing document is Failed without starting xdg-open.
        if (path == nullptr || path[0] == '\0' || ::stat(path, &info) != 0) return Result::Failed;
        std::string document;
        if (!absolutePath(path, document)) return Result::Failed;

        // An empty configured search path means PATH is read again on every call.
        const std::string folders = searchPath_.empty() ? processSearchPath() : searchPath_;
        const std::string xdgOpen = findProgram("xdg-open", folders);
        if (xdgOpen.empty()) return Result::Failed;

        const ChildRun run = runChildProcess(xdgOpen, {"xdg-open", document}, openWait_, false);
        switch (run.state)
        {
        case ChildRun::State::NotRun:
            return Result::Failed;
        case ChildRun::State::TimedOut:
            return Result::Opened;
        case ChildRun::State::Finished:
            break;
        }
        if (run.exitCode == 0) return Result::Opened;
        if (run.exitCode == kXdgOpenNoMethod) return Result::NoApplication;
        // Status 4 becomes NoApplication only when xdg-mime positively reports no default; a
        // missing xdg-mime leaves it Failed.
        if (run.exitCode == kXdgOpenOperationFailed &&
            typeHasNoApplication(findProgram("xdg-mime", folders), document))
            return Result::NoApplication;
        return Result::Failed;
    }
    catch (...)
    {
        return Result::Failed;
    }
}

bool XdgDocumentOpener::typeHasNoApplication(const std::string& xdgMime,
                                             const std::string& path) const
{
    if (xdgMime.empty()) return false;
    const ChildRun type =
        runChildProcess(xdgMime, {"xdg-mime", "query", "filetype", path}, kQueryWait, true);
    if (type.state != ChildRun::State::Finished || type.exitCode != 0) return false;
    // As xdg-open does: parameters after ';' are not part of the type.
    const std::string mimeType = trimmed(type.output.substr(0, type.output.find(';')));
    if (mimeType.empty()) return false;
    const ChildRun application =
        runChildProcess(xdgMime, {"xdg-mime", "query", "default", mimeType}, kQueryWait, true);
    // A successful query with empty output means no default application; a timeout or nonzero
    // status counts as cannot tell.
    return application.state == ChildRun::State::Finished && application.exitCode == 0 &&
           trimmed(application.output).empty();
}

std::unique_ptr<DocumentOpener> createDocumentOpener() noexcept
{
    // nothrow new: an allocation failure yields an empty pointer instead of an exception.
    return std::unique_ptr<DocumentOpener>(new (std::nothrow) XdgDocumentOpener);
}
