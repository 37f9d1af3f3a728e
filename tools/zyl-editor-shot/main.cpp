// zyl_editor_shot <plug-in.dll> <screenshot.png>
//
// The Windows editor check, run under Wine with a private X server. First
// the toolkit's GDI+ drawing pixel by pixel; then the plug-in's editor
// hosted the way a Windows host does: a top-level window of ours as the
// parent, effEditOpen, a message loop with effEditIdle calls. It clicks the
// speed button, clicks the lever and presses an arrow key, turns a knob with
// the wheel, picks a preset from the option menu's list and compares the
// window with the panel bitmap. A second opening sends no idle calls at
// all: the editor's own timer must keep it drawn and answering. Then a host
// that destroys its window first, a preset saved through the system's save
// dialog, and a desktop message box. Exit status 0 when every check holds;
// each check prints a line. The photograph of the first window goes to the
// PNG path, the one of the open list next to it ("-menu" before ".png").

#include "gui/CBitmap.h"
#include "gui/COffscreenContext.h"
#include "gui/DesktopMessages.h"
#include "gui/windows/GdiplusSupport.h"
#include "gui/windows/WideText.h"
#include "resources/ArtworkIds.h"
#include "resources/EditorArtwork.h"
#include "vst/host/PluginHost.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kBackgroundResource = artwork::kPanel;
constexpr int kSpeedParameter = 3;
constexpr int kLeverParameter = 2;
constexpr int kFirstKnobParameter = 17; // HSlowSpd, top left knob
// Centres of controls in editor coordinates (the panel layout's rectangles).
constexpr POINT kSpeedButton{343, 366};
constexpr POINT kLever{357, 240};
constexpr POINT kFirstKnob{42, 75};
constexpr POINT kPresetMenu{269, 561};
constexpr POINT kSavePresetButton{75, 561};
// The file name box of the common file dialog, as a combo box (explorer
// style) or an edit field (older styles).
constexpr int kFileNameCombo = 0x47c;
constexpr int kFileNameEdit = 0x480;
constexpr int kPresetToPick = 3;

int failures = 0;

void check(bool ok, const char* what)
{
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

LRESULT CALLBACK parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND makeParent(int width, int height)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = parentProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = L"ZylEditorShotHost";
    RegisterClassW(&windowClass);
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowW(L"ZylEditorShotHost", L"Zyl Torvel editor", WS_OVERLAPPEDWINDOW, 40,
                                40, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return window;
}

// Runs the message loop for a while, with the host's idle calls every
// 20 ms unless idle is off.
void serve(PluginHost& host, int milliseconds, bool idle)
{
    const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    while (static_cast<LONG>(end - GetTickCount()) > 0)
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (idle) host.dispatch(effEditIdle);
        Sleep(20);
    }
}

void click(HWND window, POINT at)
{
    const LPARAM where = MAKELPARAM(at.x, at.y);
    PostMessageW(window, WM_MOUSEMOVE, 0, where);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageW(window, WM_LBUTTONUP, 0, where);
}

// The window's pixels as 0x00RRGGBB, read back from the screen.
std::vector<uint32_t> photograph(HWND window, int width, int height)
{
    std::vector<uint32_t> pixels;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC windowDc = GetDC(window);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits)
    {
        HGDIOBJ old = SelectObject(memoryDc, bitmap);
        BitBlt(memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* p = static_cast<const uint32_t*>(bits);
        pixels.assign(p, p + static_cast<size_t>(width) * height);
        SelectObject(memoryDc, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
    for (uint32_t& p : pixels)
        p &= 0xffffff;
    return pixels;
}

bool savePng(const std::vector<uint32_t>& pixels, int width, int height, const char* path)
{
    if (pixels.empty()) return false;
    std::vector<uint32_t> opaque(pixels);
    for (uint32_t& p : opaque)
        p |= 0xff000000u;
    Gdiplus::Bitmap image(width, height, width * 4, PixelFormat32bppARGB,
                          reinterpret_cast<BYTE*>(opaque.data()));
    const std::wstring widePath = toWide(path);
    return saveImageAsPng(&image, widePath.c_str());
}

// Mean difference per colour channel (0 to 255) between the photograph and
// the panel bitmap: controls cover part of the panel, an undrawn window
// differs everywhere.
double differenceFromPanel(const std::vector<uint32_t>& pixels, int width, int height)
{
    CBitmap panel(kBackgroundResource);
    if (!panel.isLoaded() || pixels.empty()) return 255;
    COffscreenContext reference(nullptr, width, height, kBlackCColor);
    panel.draw(&reference, CRect(0, 0, width, height));
    reference.endDraw();
    double sum = 0;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const CColor c = reference.getPixel(x, y);
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            sum += std::abs(static_cast<int>((p >> 16) & 0xff) - c.red) +
                   std::abs(static_cast<int>((p >> 8) & 0xff) - c.green) +
                   std::abs(static_cast<int>(p & 0xff) - c.blue);
        }
    }
    return sum / (3.0 * width * height);
}

HWND editorWindow(HWND parent)
{
    return GetWindow(parent, GW_CHILD);
}

struct PopupSearch
{
    HWND parent;
    HWND found;
};

BOOL CALLBACK visitThreadWindow(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<PopupSearch*>(data);
    if (window != search->parent && IsWindowVisible(window) &&
        (GetWindowLongW(window, GWL_STYLE) & WS_POPUP))
    {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The option menu's list: a visible pop-up window of this thread other
// than the parent.
HWND findPopup(HWND parent)
{
    PopupSearch search{parent, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), visitThreadWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void firstOpening(PluginHost& host, int width, int height, const char* pngPath)
{
    HWND parent = makeParent(width, height);
    check(host.dispatch(effEditOpen, 0, 0, parent) != 0, "the editor opens into the host's window");
    HWND editor = editorWindow(parent);
    check(editor != nullptr, "the editor is a child window of the host's window");
    if (!editor) return;
    serve(host, 600, true);

    const std::vector<uint32_t> shot = photograph(editor, width, height);
    const double difference = differenceFromPanel(shot, width, height);
    std::printf("      mean difference from the panel bitmap: %.1f of 255\n", difference);
    check(difference < 40, "the window shows the panel bitmap");

    const float speedBefore = host.getParameter(kSpeedParameter);
    click(editor, kSpeedButton);
    serve(host, 200, true);
    const float speedAfter = host.getParameter(kSpeedParameter);
    std::printf("      speed %.2f -> %.2f, lever %.2f\n", speedBefore, speedAfter,
                host.getParameter(kLeverParameter));
    check(speedAfter != speedBefore, "a click on the speed button switches the speed");
    check(host.getParameter(kLeverParameter) == std::trunc(speedAfter + 0.5f),
          "the speed button moves the lever with it");
    check(GetFocus() == editor, "a click gives the editor's window the keyboard focus");

    click(editor, kLever);
    serve(host, 200, true);
    const float leverBefore = host.getParameter(kLeverParameter);
    PostMessageW(editor, WM_KEYDOWN, leverBefore > 0.5f ? VK_DOWN : VK_UP, 1);
    PostMessageW(editor, WM_KEYUP, leverBefore > 0.5f ? VK_DOWN : VK_UP, 0xC0000001);
    serve(host, 200, true);
    std::printf("      lever %.3f -> %.3f\n", leverBefore, host.getParameter(kLeverParameter));
    check(host.getParameter(kLeverParameter) != leverBefore, "an arrow key moves the lever");

    const float knobBefore = host.getParameter(kFirstKnobParameter);
    POINT knob = kFirstKnob;
    ClientToScreen(editor, &knob);
    PostMessageW(editor, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(knob.x, knob.y));
    serve(host, 200, true);
    std::printf("      knob %.3f -> %.3f\n", knobBefore, host.getParameter(kFirstKnobParameter));
    check(host.getParameter(kFirstKnobParameter) > knobBefore, "the wheel turns a knob up");

    click(editor, kPresetMenu);
    serve(host, 300, true);
    HWND popup = findPopup(parent);
    check(popup != nullptr, "a click on the preset menu opens its list");
    if (popup)
    {
        RECT area{};
        GetClientRect(popup, &area);
        std::printf("      list %ld x %ld\n", area.right, area.bottom);
        const std::string listPath = std::string(pngPath, std::strlen(pngPath) - 4) + "-menu.png";
        check(savePng(photograph(popup, area.right, area.bottom), area.right, area.bottom,
                      listPath.c_str()),
              "the list is photographed");
        // Rows of 16 pixels below a 1-pixel border, entries down the first
        // column.
        const POINT entry{20, 1 + 16 * kPresetToPick + 8};
        PostMessageW(popup, WM_MOUSEMOVE, 0, MAKELPARAM(entry.x, entry.y));
        serve(host, 100, true);
        PostMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(entry.x, entry.y));
        serve(host, 300, true);
        check(!IsWindowVisible(popup), "choosing an entry closes the list");
        // The plug-in shows one host program: the current preset.
        std::string wanted;
        host.programNameIndexed(kPresetToPick, wanted);
        const std::string current = host.programName();
        std::printf("      preset \"%s\", slot %d is \"%s\"\n", current.c_str(), kPresetToPick,
                    wanted.c_str());
        check(!wanted.empty() && current == wanted, "the chosen preset is selected");
    }
    serve(host, 300, true);
    const std::vector<uint32_t> last = photograph(editor, width, height);
    check(savePng(last, width, height, pngPath), "the photograph is written");

    host.dispatch(effEditClose);
    check(!IsWindow(editor), "closing the editor destroys its window");
    DestroyWindow(parent);
}

void secondOpeningWithoutIdle(PluginHost& host, int width, int height)
{
    HWND parent = makeParent(width, height);
    host.dispatch(effEditOpen, 0, 0, parent);
    HWND editor = editorWindow(parent);
    check(editor != nullptr, "the editor opens again");
    if (!editor) return;
    serve(host, 1000, false);
    const double difference = differenceFromPanel(photograph(editor, width, height), width, height);
    std::printf("      mean difference from the panel bitmap: %.1f of 255\n", difference);
    check(difference < 40, "without host idle calls the timer draws the editor");
    const float speedBefore = host.getParameter(kSpeedParameter);
    click(editor, kSpeedButton);
    serve(host, 800, false);
    check(host.getParameter(kSpeedParameter) != speedBefore,
          "without host idle calls a click still reaches the controls");
    host.dispatch(effEditClose);
    DestroyWindow(parent);
}
// The toolkit's drawing on GDI+, pixel by pixel: the controls rely on
// crisp rectangle edges, unblended strip frames, the source offset and
// opacity of bitmaps, the clip, clearing, and text that fits its measure.
void drawingContract(const std::string& folder)
{
    const CColor red{255, 0, 0, 255};
    const CColor blue{0, 0, 255, 255};
    COffscreenContext target(nullptr, 40, 40);
    target.setFillColor(red);
    target.fillRect(CRect(2, 3, 7, 9));
    target.endDraw();
    check(target.getPixel(2, 3) == red && target.getPixel(6, 8) == red &&
              target.getPixel(1, 3).alpha == 0 && target.getPixel(7, 3).alpha == 0 &&
              target.getPixel(2, 9).alpha == 0,
          "a filled rectangle covers exactly its pixels");

    target.setFrameColor(blue);
    target.drawLine(CPoint(0, 20.5), CPoint(10, 20.5));
    target.endDraw();
    // Windows fills row 20, as cairo does; Wine's GDI+ strokes pens
    // without antialiasing on rounded coordinates, one row lower.
    const int row20 = target.getPixel(5, 20).alpha;
    const int row21 = target.getPixel(5, 21).alpha;
    std::printf("      line rows 19 to 22 alpha %d %d %d %d\n", target.getPixel(5, 19).alpha, row20,
                row21, target.getPixel(5, 22).alpha);
    check(((row20 == 255 && row21 == 0) || (row20 == 0 && row21 == 255)) &&
              target.getPixel(5, 19).alpha == 0 && target.getPixel(5, 22).alpha == 0,
          "a one-pixel line on a half coordinate fills one row");

    // A two-frame strip through a PNG file: frame 0 red, frame 1 blue.
    COffscreenContext strip(nullptr, 4, 8);
    strip.setFillColor(red);
    strip.fillRect(CRect(0, 0, 4, 4));
    strip.setFillColor(blue);
    strip.fillRect(CRect(0, 4, 4, 8));
    const std::string path = folder + "editor-shot-strip.png";
    check(strip.writePng(path.c_str()), "an offscreen image is written as PNG");
    std::vector<unsigned char> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        for (int c; (c = std::fgetc(file)) != EOF;)
            bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(file);
    }
    std::remove(path.c_str());
    CBitmap* bitmap = new CBitmap(bytes.data(), bytes.size());
    check(bitmap->isLoaded() && bitmap->getWidth() == 4 && bitmap->getHeight() == 8,
          "PNG bytes decode through the system's codec");
    bitmap->draw(&target, CRect(20, 10, 24, 14), CPoint(0, 4));
    target.endDraw();
    check(target.getPixel(20, 10) == blue && target.getPixel(23, 13) == blue &&
              target.getPixel(20, 9).alpha == 0 && target.getPixel(24, 10).alpha == 0,
          "a bitmap draws its part from the source offset, unblended");

    COffscreenContext white(nullptr, 4, 4, kWhiteCColor);
    bitmap->draw(&white, CRect(0, 0, 4, 4), CPoint(0, 4), 0.5f);
    white.endDraw();
    const CColor half = white.getPixel(1, 1);
    std::printf("      half-opaque blue on white: %d %d %d\n", half.red, half.green, half.blue);
    check(std::abs(half.red - 128) <= 2 && std::abs(half.green - 128) <= 2 && half.blue == 255,
          "a bitmap drawn at half opacity blends half");
    bitmap->forget();

    target.setClipRect(CRect(30, 30, 35, 35));
    target.setFillColor(red);
    target.fillRect(CRect(28, 28, 40, 40));
    target.resetClipRect();
    target.endDraw();
    check(target.getPixel(30, 30) == red && target.getPixel(34, 34) == red &&
              target.getPixel(35, 35).alpha == 0 && target.getPixel(29, 30).alpha == 0,
          "drawing stays inside the clip rectangle");

    target.clear();
    target.endDraw();
    check(target.getPixel(2, 3).alpha == 0 && target.getPixel(20, 10).alpha == 0,
          "clearing leaves every pixel transparent");

    COffscreenContext text(nullptr, 100, 20, kWhiteCColor);
    text.setFont(kNormalFont);
    const CCoord one = text.getStringWidth("W");
    const CCoord three = text.getStringWidth("WWW");
    std::printf("      width of W %.1f, of WWW %.1f\n", one, three);
    check(one > 0 && std::abs(three - 3 * one) < 1, "text widths add up per character");
    text.setFontColor(kBlackCColor);
    text.drawString("WWW", CRect(20, 0, 80, 20), kCenterText);
    text.endDraw();
    int inked = 0;
    int outside = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            if (text.getPixel(x, y).red < 128) ++(x >= 20 && x < 80 ? inked : outside);
    // Centred: the ink starts about (60 - width) / 2 into the rectangle.
    int firstInk = -1;
    for (int x = 0; x < 100 && firstInk < 0; ++x)
        for (int y = 0; y < 20; ++y)
            if (text.getPixel(x, y).red < 128)
            {
                firstInk = x;
                break;
            }
    std::printf("      text ink %d pixels, first column %d\n", inked, firstInk);
    check(inked > 20 && outside == 0, "text draws inside its rectangle");
    check(std::abs(firstInk - (20 + (60 - three) / 2)) <= 2, "centred text is centred");
}

// Plays the user in the save dialog: waits for it, types the path and
// presses OK. Runs on a thread of its own, since the dialog holds the
// window thread until it ends.
void answerSaveDialog(std::wstring path, std::atomic<bool>& answered)
{
    for (int tries = 0; tries < 500 && !answered; ++tries)
    {
        Sleep(20);
        HWND dialog = FindWindowW(L"#32770", nullptr);
        if (!dialog || !IsWindowVisible(dialog)) continue;
        Sleep(200); // let it finish building its controls
        if (!SetDlgItemTextW(dialog, kFileNameCombo, path.c_str()))
            SetDlgItemTextW(dialog, kFileNameEdit, path.c_str());
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        answered = true;
    }
}

void savePresetThroughDialog(PluginHost& host, int width, int height, const std::string& folder)
{
    HWND parent = makeParent(width, height);
    host.dispatch(effEditOpen, 0, 0, parent);
    HWND editor = editorWindow(parent);
    if (!editor) return;
    serve(host, 200, true);
    std::wstring path = toWide((folder + "editor-shot.zyl").c_str());
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    DeleteFileW(path.c_str());
    std::atomic<bool> answered{false};
    std::thread user(answerSaveDialog, path, std::ref(answered));
    click(editor, kSavePresetButton);
    serve(host, 1500, true);
    user.join();
    check(answered, "the save button opens the system's save dialog");
    WIN32_FILE_ATTRIBUTE_DATA file{};
    const bool written = GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &file) &&
                         (file.nFileSizeLow > 0 || file.nFileSizeHigh > 0);
    std::printf("      preset file %s\n", written ? "written" : "missing");
    check(written, "the path chosen in the dialog receives the preset");
    DeleteFileW(path.c_str());
    host.dispatch(effEditClose);
    DestroyWindow(parent);
}

struct SeenMessage
{
    std::wstring title;
    std::wstring text;
    HWND owner = nullptr;
    bool seen = false;
};

// Reads the message box that appears and presses its OK button.
void answerMessageBox(SeenMessage& seen)
{
    // The message text sits in the box's only static control, id 0xffff.
    constexpr int kMessageText = 0xffff;
    for (int tries = 0; tries < 250 && !seen.seen; ++tries)
    {
        Sleep(20);
        HWND box = FindWindowW(L"#32770", nullptr);
        if (!box || !IsWindowVisible(box)) continue;
        Sleep(100);
        wchar_t buffer[256] = {};
        GetWindowTextW(box, buffer, 256);
        seen.title = buffer;
        GetDlgItemTextW(box, kMessageText, buffer, 256);
        seen.text = buffer;
        seen.owner = GetWindow(box, GW_OWNER);
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        seen.seen = true;
    }
}

void desktopMessage(int width, int height)
{
    HWND parent = makeParent(width, height);
    const std::unique_ptr<MessagePresenter> messages = createDesktopMessagePresenter(parent);
    SeenMessage seen;
    std::thread user(answerMessageBox, std::ref(seen));
    messages->show("Could not open user manual", "");
    user.join();
    check(seen.seen && seen.text == L"Could not open user manual" && seen.title.empty(),
          "a desktop message shows its text and an empty title");
    check(seen.owner == parent, "the message box is owned by the given window");
    DestroyWindow(parent);
}

// Some hosts destroy their window before they close the editor.
void parentDestroyedFirst(PluginHost& host, int width, int height)
{
    HWND parent = makeParent(width, height);
    host.dispatch(effEditOpen, 0, 0, parent);
    serve(host, 200, true);
    DestroyWindow(parent);
    serve(host, 300, true);
    host.dispatch(effEditClose);
    serve(host, 100, true);
    check(true, "a host window destroyed before the editor closes is survived");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::strlen(argv[2]) < 5)
    {
        std::fprintf(stderr, "usage: zyl_editor_shot <plug-in.dll> <screenshot.png>\n");
        return 2;
    }
    // The reference panel is drawn from the editor's artwork, handed to the
    // toolkit as the editor does.
    setEmbeddedPngs(kEditorArtwork);
    PluginHost host;
    if (!host.load(argv[1]))
    {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], host.error().c_str());
        return 2;
    }
    ERect* rect = nullptr;
    host.dispatch(effEditGetRect, 0, 0, &rect);
    const int width = rect ? rect->right - rect->left : 0;
    const int height = rect ? rect->bottom - rect->top : 0;
    std::printf("      editor %d x %d\n", width, height);
    check(width == 401 && height == 570, "the editor is 401 x 570 pixels");
    if (width <= 0 || height <= 0) return 1;
    // GDI+ for the reference image and the PNG, across both openings.
    acquireGdiplus();
    const std::string png = argv[2];
    const size_t slash = png.find_last_of("/\\");
    const std::string folder =
        slash == std::string::npos ? std::string() : png.substr(0, slash + 1);
    drawingContract(folder);
    firstOpening(host, width, height, argv[2]);
    secondOpeningWithoutIdle(host, width, height);
    parentDestroyedFirst(host, width, height);
    savePresetThroughDialog(host, width, height, folder);
    desktopMessage(width, height);
    releaseGdiplus();
    std::printf("%s\n", failures ? "FAILED" : "all checks passed");
    return failures ? 1 : 0;
}
