// The desktop's message box on Windows: the system's, owned by the host's
// window so that it stays in front of it and keeps it from input meanwhile.

#include "gui/DesktopMessages.h"

#include "gui/windows/WideText.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <new>
#include <windows.h>

namespace
{
class SystemMessageBox : public MessagePresenter
{
  public:
    explicit SystemMessageBox(HWND ownerWindow) : owner_(ownerWindow) {}

    void show(const char* text, const char* title) noexcept override
    {
        try
        {
            const std::wstring wideText = toWide(text);
            const std::wstring wideTitle = toWide(title);
            // The owner is looked up at each message: the editor's window may
            // have closed since.
            HWND root = owner_ && IsWindow(owner_) ? GetAncestor(owner_, GA_ROOT) : nullptr;
            // An empty title stays empty (a null one would read "Error").
            MessageBoxW(root, wideText.c_str(), wideTitle.c_str(), MB_OK);
        }
        catch (...)
        {
            // Out of memory for the texts: nothing is shown.
        }
    }

  private:
    HWND owner_;
};
} // namespace

std::unique_ptr<MessagePresenter> createDesktopMessagePresenter(void* ownerWindow) noexcept
{
    return std::unique_ptr<MessagePresenter>(new (std::nothrow)
                                                 SystemMessageBox(static_cast<HWND>(ownerWindow)));
}
