// COffscreenContext on a GDI+ bitmap.

#include "gui/COffscreenContext.h"

#include "gui/windows/GdiplusSupport.h"
#include "gui/windows/WideText.h"

#include <cstring>

namespace
{
// The use taken here is given back by the destructor, whether or not an
// image came of it.
Gdiplus::Bitmap* makeOffscreenImage(CCoord width, CCoord height)
{
    if (!acquireGdiplus()) return nullptr;
    // Sizes below 1 are raised to 1, so a 0 by 0 request still gets a 1-pixel image. width_ and
    // height_ keep the requested values.
    return makeImage(width > 1 ? static_cast<int>(width) : 1,
                     height > 1 ? static_cast<int>(height) : 1);
}

Gdiplus::Graphics* graphicsFor(Gdiplus::Bitmap* image)
{
    if (!image) return nullptr;
    auto* graphics = new Gdiplus::Graphics(image);
    // A Graphics with a bad status is dropped. CDrawContext then holds null and each of its
    // drawing calls returns early.
    if (graphics && graphics->GetLastStatus() != Gdiplus::Ok)
    {
        delete graphics;
        graphics = nullptr;
    }
    return graphics;
}
} // namespace

// The constructor delegates so that the image exists before the CDrawContext base receives a
// Graphics made for it.
COffscreenContext::COffscreenContext(CFrame*, CCoord w, CCoord h, const CColor& background)
    : COffscreenContext(makeOffscreenImage(w, h), background, w, h)
{
}

COffscreenContext::COffscreenContext(Gdiplus::Bitmap* image, const CColor& background, CCoord w,
                                     CCoord h)
    : CDrawContext(graphicsFor(image)), width_(w), height_(h)
{
    nativeImage_ = image;
    if (native_) native_->Clear(toGdiplusColor(background));
}

COffscreenContext::~COffscreenContext()
{
    // The Graphics goes before the bitmap it draws into, and both go before this object's GDI+ use
    // is returned.
    delete native_;
    native_ = nullptr;
    delete nativeImage_;
    releaseGdiplus();
}

void COffscreenContext::endDraw()
{
    // A synchronous flush waits until queued drawing has reached the bitmap, so reads, copies and
    // PNG writes see every pixel drawn so far.
    if (native_) native_->Flush(Gdiplus::FlushIntentionSync);
}

void COffscreenContext::clear()
{
    if (native_) native_->Clear(Gdiplus::Color(0, 0, 0, 0));
}

void COffscreenContext::copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& srcOffset)
{
    if (!dest || destRect.isEmpty() || !nativeImage_) return;
    endDraw();
    drawImagePart(dest->getGraphics(), nativeImage_, destRect, srcOffset, 1.0f);
}

CColor COffscreenContext::getPixel(int x, int y)
{
    // Coordinates outside the image and failed locks answer transparent.
    if (!nativeImage_ || x < 0 || y < 0 || x >= static_cast<int>(nativeImage_->GetWidth()) ||
        y >= static_cast<int>(nativeImage_->GetHeight()))
        return kTransparentCColor;
    endDraw();
    Gdiplus::Rect one(x, y, 1, 1);
    Gdiplus::BitmapData data{};
    if (nativeImage_->LockBits(&one, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) !=
        Gdiplus::Ok)
        return kTransparentCColor;
    // The locked pixel is one 32-bit premultiplied ARGB value, which is converted back to
    // unpremultiplied colour.
    uint32_t argb = 0;
    std::memcpy(&argb, data.Scan0, sizeof argb);
    nativeImage_->UnlockBits(&data);
    return fromPremultiplied(argb);
}

bool COffscreenContext::writePng(const char* path)
{
    if (!path || !nativeImage_) return false;
    endDraw();
    const std::wstring wide = toWide(path);
    return saveImageAsPng(nativeImage_, wide.c_str());
}
