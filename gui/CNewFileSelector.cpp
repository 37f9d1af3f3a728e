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
    extensions_.insert(extensions_.begin(), extension);
}

const char* CNewFileSelector::getSelectedFile(int32_t index) const
{
    return index == 0 && !selected_.empty() ? selected_.c_str() : nullptr;
}

void CNewFileSelector::finishAsync()
{
    waiting_ = false;
    if (frame_) frame_->unregisterIdleClient(this);
    Callback callback = std::move(pending_);
    pending_ = nullptr;
    if (callback) callback(this, !selected_.empty());
    forget();
}
