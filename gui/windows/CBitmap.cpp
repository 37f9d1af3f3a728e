// CBitmap on GDI+ bitmaps, decoded by the system's PNG codec.

#include "gui/CBitmap.h"

#include "gui/CDrawContext.h"
#include "gui/windows/GdiplusSupport.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <shlwapi.h>

namespace
{
// Copies the decoded pixels into a bitmap of our own in the premultiplied
// format GDI+ composes fastest. The copy also frees the result from the
// stream, which a bitmap made from a stream reads lazily for its lifetime.
Gdiplus::Bitmap* premultipliedCopy(Gdiplus::Bitmap& decoded)
{
    const INT width = static_cast<INT>(decoded.GetWidth());
    const INT height = static_cast<INT>(decoded.GetHeight());
    // A decode of zero size yields no image instead of the 1 by 1 image that makeImage would make
    // from it.
    if (width < 1 || height < 1) return nullptr;
    Gdiplus::Bitmap* copy = makeImage(width, height);
    if (!copy) return nullptr;
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData from{};
    Gdiplus::BitmapData to{};
    bool copied = false;
    // Both locks ask for PARGB, so GDI+ converts whatever format was decoded while reading and the
    // rows copy byte for byte. Each row is width*4 bytes, but each stride may include padding, so
    // the copy is one memcpy per row.
    if (decoded.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &from) ==
        Gdiplus::Ok)
    {
        if (copy->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &to) ==
            Gdiplus::Ok)
        {
            for (INT y = 0; y < height; ++y)
                std::memcpy(static_cast<unsigned char*>(to.Scan0) + y * to.Stride,
                            static_cast<const unsigned char*>(from.Scan0) + y * from.Stride,
                            static_cast<size_t>(width) * 4);
            copy->UnlockBits(&to);
            copied = true;
        }
        decoded.UnlockBits(&from);
    }
    // If either lock fails, the new bitmap holds no decoded pixels, so it is deleted and null is
    // returned.
    if (!copied)
    {
        delete copy;
        copy = nullptr;
    }
    return copy;
}
} // namespace

CBitmap::CBitmap(CCoord width, CCoord height)
{
    // A size that is not positive takes no GDI+ use. This matches the destructor, which releases
    // only when nativeImage_ is set.
    if (width < 1 || height < 1) return;
    if (acquireGdiplus())
        nativeImage_ = makeImage(static_cast<int>(width), static_cast<int>(height));
    // A failed image gives back its use here, because the destructor will not release it when
    // nativeImage_ is null.
    if (!nativeImage_) releaseGdiplus();
}

CBitmap::~CBitmap()
{
    if (!nativeImage_) return;
    delete nativeImage_;
    releaseGdiplus();
}

void CBitmap::decode(const unsigned char* data, std::size_t size)
{
    // SHCreateMemStream takes a UINT size, so larger buffers are refused rather than truncated.
    if (!data || size == 0 || size > UINT_MAX) return;
    if (acquireGdiplus())
    {
        if (IStream* stream = SHCreateMemStream(data, static_cast<UINT>(size)))
        {
            if (Gdiplus::Bitmap* decoded = Gdiplus::Bitmap::FromStream(stream))
            {
                if (decoded->GetLastStatus() == Gdiplus::Ok)
                    nativeImage_ = premultipliedCopy(*decoded);
                delete decoded;
            }
            stream->Release();
        }
    }
    // As in the constructor, the use is kept only while an image exists, so every failure path
    // from the checks above releases it.
    if (!nativeImage_) releaseGdiplus();
}

CCoord CBitmap::getWidth() const
{
    // Width and height are 0 when construction or decoding made no image.
    return nativeImage_ ? nativeImage_->GetWidth() : 0;
}

CCoord CBitmap::getHeight() const
{
    return nativeImage_ ? nativeImage_->GetHeight() : 0;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset,
                   float alpha) const
{
    if (!nativeImage_ || !context || rect.isEmpty()) return;
    // Opacity above 1 is capped here. drawImagePart ignores anything not above 0.
    drawImagePart(context->getGraphics(), nativeImage_, rect, offset, std::min(alpha, 1.0f));
}
