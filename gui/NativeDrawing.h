#pragma once

// The drawing system under the toolkit's contexts and bitmaps: cairo on
// Linux, GDI+ on Windows. This is the one header that tells the systems
// apart; the classes that draw inherit the holder of their system's object
// and name nothing else of it. Each system's accessors keep the names its
// own code and tests already use.

#if defined(_WIN32)

namespace Gdiplus
{
class Graphics;
class Bitmap;
} // namespace Gdiplus

using NativeContext = Gdiplus::Graphics;
using NativeImage = Gdiplus::Bitmap;

class NativeContextHolder
{
  public:
    // The GDI+ graphics this context draws with.
    Gdiplus::Graphics* getGraphics() const { return native_; }

  protected:
    NativeContext* native_ = nullptr;
};

class NativeImageHolder
{
  public:
    // The image's pixels (32-bit premultiplied ARGB); null when there is none.
    Gdiplus::Bitmap* getImage() const { return nativeImage_; }

  protected:
    NativeImage* nativeImage_ = nullptr;
};

#else

#include <cairo/cairo.h>

using NativeContext = cairo_t;
using NativeImage = cairo_surface_t;

class NativeContextHolder
{
  public:
    // Controls and tests may draw with cairo directly.
    cairo_t* getCairo() const { return native_; }

  protected:
    NativeContext* native_ = nullptr;
};

class NativeImageHolder
{
  public:
    // The cairo image surface; null when there is none.
    cairo_surface_t* getSurface() const { return nativeImage_; }

  protected:
    NativeImage* nativeImage_ = nullptr;
};

#endif
