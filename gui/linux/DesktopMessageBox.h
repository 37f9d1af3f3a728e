#pragma once

#include "platform/MessagePresenter.h"

#include <string>

// The Linux message box: zenity when it is installed, else a window of our
// own (X11MessageWindow). Waits until the user has acknowledged it.
class DesktopMessageBox : public MessagePresenter
{
  public:
    // ownerWindow: the X window of the editor (or 0). searchPath: where zenity
    // is looked up, colon-separated; empty means this process's PATH.
    explicit DesktopMessageBox(unsigned long ownerWindow, std::string searchPath = {}) noexcept
        : ownerWindow_(ownerWindow), searchPath_(std::move(searchPath))
    {
    }

    void show(const char* text, const char* title) noexcept override;

  private:
    unsigned long ownerWindow_;
    std::string searchPath_;
};
