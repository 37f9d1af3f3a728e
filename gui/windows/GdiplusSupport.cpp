/*
 * Keeps one GDI+ session for the whole process, counted by uses, and holds the drawing, bitmap and
 * PNG helpers that the Windows classes share. acquireGdiplus and releaseGdiplus share a count, a
 * token and a started flag under one mutex. The first acquire starts GDI+, and the release that
 * brings the count to zero shuts it down. The helpers call GDI+, so they need a running session
 * while they are called.
 */
#include "gui/windows/GdiplusSupport.h"

#include <algorithm>
#include <cwchar>
#include <mutex>
#include <vector>

namespace
{
std::mutex sessionMutex;
// Acquires are counted even when start-up failed, so each release matches exactly one acquire.
int sessionUses = 0;
ULONG_PTR sessionToken = 0;
bool sessionStarted = false;
} // namespace

bool acquireGdiplus()
{
    std::lock_guard<std::mutex> lock(sessionMutex);
    // Only the first use tries to start GDI+, and later acquires repeat that result. After a
    // failed start, every acquire answers false until the count falls back to zero, and the next
    // acquire then tries again.
    if (sessionUses++ == 0)
    {
        Gdiplus::GdiplusStartupInput input;
        sessionStarted = Gdiplus::GdiplusStartup(&sessionToken, &input, nullptr) == Gdiplus::Ok;
    }
    return sessionStarted;
}

void releaseGdiplus()
{
    std::lock_guard<std::mutex> lock(sessionMutex);
    // Releases beyond the number of acquires are ignored, so the count never goes negative.
    if (sessionUses <= 0) return;
    if (--sessionUses == 0 && sessionStarted)
    {
        Gdiplus::GdiplusShutdown(sessionToken);
        sessionStarted = false;
    }
}

void drawImagePart(Gdiplus::Graphics* graphics, Gdiplus::Bitmap* image, const CRect& rect,
                   const CPoint& offset, float alpha)
{
    if (!graphics || !image || rect.isEmpty() || !(alpha > 0.0f)) return;
    // Only the part of the image that lands in rect is handed over: a strip
    // of many frames would otherwise be processed whole for every frame.
    const double imageWidth = image->GetWidth();
    const double imageHeight = image->GetHeight();
    // Example: with offset (100, 0), rect 50 wide and the image 200 wide, the source spans x 100
    // to 150 and lands at rect.left. With offset.x = -10 instead, the source starts at 0 and lands
    // 10 pixels right of rect.left.
    const double sourceLeft = std::max(offset.x, 0.0);
    const double sourceTop = std::max(offset.y, 0.0);
    const double sourceRight = std::min(offset.x + rect.getWidth(), imageWidth);
    const double sourceBottom = std::min(offset.y + rect.getHeight(), imageHeight);
    // No part of the image falls inside rect.
    if (sourceRight <= sourceLeft || sourceBottom <= sourceTop) return;
    const CRect destination(rect.left + sourceLeft - offset.x, rect.top + sourceTop - offset.y,
                            rect.left + sourceRight - offset.x, rect.top + sourceBottom - offset.y);

    // Saving the state lets the caller's clip, interpolation and pixel-offset modes come back
    // unchanged afterwards.
    const Gdiplus::GraphicsState state = graphics->Save();
    graphics->IntersectClip(toRectF(rect));
    graphics->SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    Gdiplus::ImageAttributes fade;
    if (alpha < 1.0f)
    {
        // The matrix scales only the alpha channel by alpha and leaves the colour channels as they
        // are.
        Gdiplus::ColorMatrix matrix = {{{1, 0, 0, 0, 0},
                                        {0, 1, 0, 0, 0},
                                        {0, 0, 1, 0, 0},
                                        {0, 0, 0, alpha, 0},
                                        {0, 0, 0, 0, 1}}};
        fade.SetColorMatrix(&matrix);
    }
    graphics->DrawImage(image, toRectF(destination), static_cast<Gdiplus::REAL>(sourceLeft),
                        static_cast<Gdiplus::REAL>(sourceTop),
                        static_cast<Gdiplus::REAL>(sourceRight - sourceLeft),
                        static_cast<Gdiplus::REAL>(sourceBottom - sourceTop), Gdiplus::UnitPixel,
                        alpha < 1.0f ? &fade : nullptr);
    graphics->Restore(state);
}

Gdiplus::Bitmap* makeImage(int width, int height)
{
    // GDI+ objects come from GDI+'s own allocator, which answers null
    // rather than throwing.
    auto* image =
        new Gdiplus::Bitmap(std::max(1, width), std::max(1, height), PixelFormat32bppPARGB);
    if (image && image->GetLastStatus() != Gdiplus::Ok)
    {
        delete image;
        image = nullptr;
    }
    return image;
}

bool saveImageAsPng(Gdiplus::Image* image, const wchar_t* path)
{
    if (!image || !path) return false;
    UINT count = 0;
    UINT bytes = 0;
    // The encoder list is one block of the given size: count entries followed by the strings they
    // point to. It is therefore read into a byte buffer and then viewed as an array.
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
    std::vector<unsigned char> storage(bytes);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(storage.data());
    if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i)
    {
        // The first encoder with the MIME type image/png writes the file. If none is found, the
        // answer is false.
        if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, L"image/png") == 0)
            return image->Save(path, &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
    }
    return false;
}
