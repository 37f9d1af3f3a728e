// CNewFileSelector as the system's common file dialogs. They are modal:
// start() returns when the dialog has ended, and no child process exists.

#include "gui/CNewFileSelector.h"

#include "gui/CFrame.h"
#include "gui/windows/WideText.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
// windows.h first: the dialog headers rely on its types.
#include <windows.h>

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>
#include <vector>

namespace
{
// Long paths included: the dialogs answer up to this many UTF-16 units.
constexpr DWORD kPathUnits = 32768;

std::wstring backslashed(const std::string& path)
{
    std::wstring wide = toWide(path.c_str());
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    return wide;
}

// The dialog's owner: the host's top-level window, which the dialog
// disables while it is up.
HWND ownerOf(CFrame* frame)
{
    IPlatformFrame* platform = frame ? frame->getPlatformFrame() : nullptr;
    HWND window = platform ? reinterpret_cast<HWND>(platform->getWindowId()) : nullptr;
    return window ? GetAncestor(window, GA_ROOT) : nullptr;
}

// Pairs of a description and a pattern, each ended by a NUL, the list ended
// by another: "Zyl Preset (*.zyl)\0*.zyl\0All files (*.*)\0*.*\0\0".
std::wstring filterList(const std::vector<CFileExtension>& extensions)
{
    std::wstring list;
    for (const CFileExtension& e : extensions)
    {
        const std::wstring pattern = L"*." + toWide(e.getExtension().c_str());
        list += toWide(e.getDescription().c_str()) + L" (" + pattern + L")";
        list += L'\0';
        list += pattern;
        list += L'\0';
    }
    if (!extensions.empty())
    {
        list += L"All files (*.*)";
        list += L'\0';
        list += L"*.*";
        list += L'\0';
    }
    list += L'\0';
    return list;
}

int CALLBACK startFolder(HWND dialog, UINT message, LPARAM, LPARAM folder)
{
    if (message == BFFM_INITIALIZED && folder)
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, folder);
    return 0;
}

std::string chooseFolder(HWND owner, const std::wstring& title, const std::wstring& start)
{
    // The resizable folder dialog needs COM in this thread's apartment; a
    // host that chose another model gets the classic one.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.lpszTitle = title.empty() ? nullptr : title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | (SUCCEEDED(com) ? BIF_NEWDIALOGSTYLE : 0);
    info.lpfn = startFolder;
    info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
    std::string chosen;
    if (PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info))
    {
        std::vector<wchar_t> path(kPathUnits, L'\0');
        if (SHGetPathFromIDListEx(item, path.data(), kPathUnits, GPFIDL_DEFAULT))
            chosen = toUtf8(path.data());
        CoTaskMemFree(item);
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return chosen;
}
} // namespace

CNewFileSelector::CNewFileSelector(CFrame* frame, Style style) : frame_(frame), style_(style) {}

CNewFileSelector::~CNewFileSelector() = default;

std::vector<std::string> CNewFileSelector::dialogCommand() const
{
    return {};
}

bool CNewFileSelector::start()
{
    selected_.clear();
    HWND owner = ownerOf(frame_);
    const std::wstring wideTitle = toWide(title_.c_str());
    const std::wstring folder = backslashed(initialDirectory_);
    if (style_ == kSelectDirectory)
    {
        selected_ = chooseFolder(owner, wideTitle, folder);
        return true;
    }
    const std::wstring filters = filterList(extensions_);
    const std::wstring defaultExtension =
        extensions_.empty() ? std::wstring() : toWide(extensions_.front().getExtension().c_str());
    std::vector<wchar_t> path(kPathUnits, L'\0');
    if (style_ == kSelectSaveFile)
    {
        const std::wstring name = backslashed(defaultSaveName_);
        if (name.size() < kPathUnits) name.copy(path.data(), name.size());
    }
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = extensions_.empty() ? nullptr : filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = kPathUnits;
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = wideTitle.empty() ? nullptr : wideTitle.c_str();
    dialog.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
    // The working directory is the preset code's to change, not the dialog's.
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_ENABLESIZING |
                   OFN_PATHMUSTEXIST |
                   (style_ == kSelectSaveFile ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL chosen =
        style_ == kSelectSaveFile ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (chosen) selected_ = toUtf8(path.data());
    return true;
}

bool CNewFileSelector::poll()
{
    return true;
}

void CNewFileSelector::stop() {}

bool CNewFileSelector::runModal()
{
    if (dialogShowing_) return false;
    SharedPointer<CNewFileSelector> hold(this);
    SharedPointer<CFrame> keepFrame(frame_);
    if (frame_) frame_->blockInput(true);
    dialogShowing_ = true;
    start();
    dialogShowing_ = false;
    if (keepFrame.get()) keepFrame->blockInput(false);
    return !selected_.empty();
}

bool CNewFileSelector::run(Callback callback)
{
    if (!frame_ || dialogShowing_) return false;
    SharedPointer<CNewFileSelector> hold(this);
    SharedPointer<CFrame> keepFrame(frame_);
    // Registered before the dialog: a frame that closes while it is up
    // tells this selector (onFrameClosing), and the answer is then dropped.
    pending_ = std::move(callback);
    waiting_ = true;
    remember(); // given back in finishAsync, onFrameClosing or cancel
    frame_->registerIdleClient(this);
    frame_->blockInput(true);
    dialogShowing_ = true;
    start();
    dialogShowing_ = false;
    keepFrame->blockInput(false);
    return true;
}

void CNewFileSelector::onIdle()
{
    // The frame's timer idles it while the dialog is up; the answer is
    // handed over from the first idle after.
    if (!dialogShowing_) finishAsync();
}

void CNewFileSelector::cancel()
{
    if (!waiting_) return;
    waiting_ = false;
    if (frame_) frame_->unregisterIdleClient(this);
    pending_ = nullptr;
    forget();
}

void CNewFileSelector::onFrameClosing()
{
    if (frame_) frame_->unregisterIdleClient(this);
    frame_ = nullptr;
    if (!waiting_) return;
    waiting_ = false;
    pending_ = nullptr;
    forget();
}
