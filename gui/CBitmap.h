#pragma once

#include "gui/CBaseObject.h"
#include "gui/GuiTypes.h"
#include "gui/NativeDrawing.h"

#include <cstddef>

class CDrawContext;

// An image held in the system's image type (a cairo image surface on Linux,
// a GDI+ bitmap on Windows). Bitmaps of the library are PNGs compiled in
// and named by resource number; tests also make them from bytes or draw
// into a blank one.
class CBitmap : public CBaseObject, public NativeImageHolder
{
  public:
    // Decodes the embedded PNG with this resource number; isLoaded() is
    // false when there is none or it does not decode.
    explicit CBitmap(int resourceId);
    // Decodes PNG bytes (copied as needed; the caller keeps its buffer).
    CBitmap(const unsigned char* pngData, std::size_t size);
    // A transparent ARGB image to draw into.
    CBitmap(CCoord width, CCoord height);
    ~CBitmap() override;

    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    bool isLoaded() const { return nativeImage_ != nullptr; }
    int getResourceId() const { return resourceId_; }
    CCoord getWidth() const;
    CCoord getHeight() const;

    // Draws the part of the bitmap that starts at offset into rect (clipped
    // to rect), at the given opacity.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(),
              float alpha = 1.0f) const;

    bool isTypeOf(const char* className) const override;

  private:
    void decode(const unsigned char* data, std::size_t size);

    int resourceId_ = -1;
};
