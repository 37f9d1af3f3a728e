#include "gui/DesktopMessages.h"

#include "gui/linux/DesktopMessageBox.h"
#include "gui/linux/X11MessageWindow.h"
#include "gui/linux/ZenityCommand.h"
#include "platform/linux/ChildProcess.h"

#include <cstdint>
#include <new>

namespace
{
// zenity's answers when its dialog was shown: OK, or closed otherwise.
// Without a display it also answers 1, and then no window of ours could
// be shown either.
constexpr int kZenityOk = 0;
constexpr int kZenityClosed = 1;
} // namespace

void DesktopMessageBox::show(const char* text, const char* title) noexcept
{
    try
    {
        if (text == nullptr) text = "";
        if (title == nullptr) title = "";
        const std::string zenity =
            findProgram("zenity", searchPath_.empty() ? processSearchPath() : searchPath_);
        if (!zenity.empty())
        {
            // Modal as a message box: the user's answer ends the wait.
            const ChildRun run = runChildProcess(zenity, zenityArguments(text, title),
                                                 std::chrono::milliseconds(-1), false);
            if (run.state == ChildRun::State::Finished &&
                (run.exitCode == kZenityOk || run.exitCode == kZenityClosed))
                return;
        }
        showX11MessageWindow(text, title, ownerWindow_);
    }
    catch (...)
    {
    }
}

std::unique_ptr<MessagePresenter> createDesktopMessagePresenter(void* ownerWindow) noexcept
{
    // Editors hand their X window id over as the native window pointer.
    const auto owner = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(ownerWindow));
    return std::unique_ptr<MessagePresenter>(new (std::nothrow) DesktopMessageBox(owner));
}
