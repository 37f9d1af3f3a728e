#pragma once

#include "platform/MessagePresenter.h"

#include <memory>

// The desktop's message box owned by a native window (may be null): on
// Linux zenity when it is installed, else a small window of this toolkit;
// on Windows the system's message box. Null only when memory is short.
std::unique_ptr<MessagePresenter> createDesktopMessagePresenter(void* ownerWindow) noexcept;
