#include "gui/CNewFileSelector.h"

#include "gui/CFrame.h"

// Showing the dialog is the system's: gui/linux/CNewFileSelector.cpp (a
// desktop dialog program) and gui/windows/CNewFileSelector.cpp (the common
// file dialogs).

CNewFileSelector* CNewFileSelector::create(CFrame* frame, Style style)
{
    return new CNewFileSelector(frame, style);
}

void CNewFileSelector::setDefaultExtension(const CFileExtension& extension)
{
    extensions.insert(extensions.begin(), extension);
}

const char* CNewFileSelector::getSelectedFile(int32_t index) const
{
    return index == 0 && !selected.empty() ? selected.c_str() : nullptr;
}

void CNewFileSelector::finishAsync()
{
    waiting = false;
    if (frame) frame->unregisterIdleClient(this);
    Callback callback = std::move(pending);
    pending = nullptr;
    if (callback) callback(this, !selected.empty());
    forget();
}
