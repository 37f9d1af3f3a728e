#include "gui/ResourceRegistry.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace
{
// What the editor's controls rely on: size of each bitmap and how its
// vertical strip divides into frames. Opaque strips are drawn by controls
// that do not repaint the panel under them, so any transparent pixel would
// smear across redraws; the two marker lights are the only overlays.
struct Expected
{
    int id;
    int width;
    int height;
    int frames;
    int frameHeight;
    bool opaque;
};

constexpr Expected kExpected[] = {
    {4000, 401, 570, 1, 570, true},   // panel
    {3999, 400, 533, 1, 533, true},   // about picture
    {2002, 44, 4444, 101, 44, true},  // knob
    {2003, 26, 72, 2, 36, true},      // stop button
    {2004, 27, 72, 2, 36, true},      // speed button
    {2005, 55, 12090, 65, 186, true}, // lever
    {2008, 298, 12, 1, 12, true},     // horn marker groove
    {2013, 298, 12, 1, 12, true},     // drum marker groove
    {2009, 120, 14, 1, 14, false},    // horn marker light
    {2010, 120, 14, 1, 14, false},    // drum marker light
    {4001, 58, 28, 2, 14, true},      // BYPASS
    {4002, 140, 28, 2, 14, true},     // LOW CPU / BRILLIANT
    {4003, 56, 28, 2, 14, true},      // MOD CC
    {4004, 62, 28, 2, 14, true},      // SUST CC
    {4005, 30, 252, 18, 14, true},    // MIDI channel: OFF, 1..16, OMNI
    {19997, 31, 70, 5, 14, true},     // rocker
    {19990, 37, 30, 3, 10, true},     // BANK
    {19899, 47, 30, 3, 10, true},     // PRESET
    {19991, 12, 42, 3, 14, true},     // recall A
    {19992, 12, 42, 3, 14, true},     // recall B
    {19993, 12, 42, 3, 14, true},     // load bank
    {19994, 12, 42, 3, 14, true},     // save bank
    {19995, 12, 42, 3, 14, true},     // store A
    {19996, 12, 42, 3, 14, true},     // store B
    {19998, 12, 42, 3, 14, true},     // load preset
    {19999, 12, 42, 3, 14, true},     // save preset
    {989, 16, 42, 3, 14, true},       // manual
};

struct SurfaceDeleter
{
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct ByteReader
{
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length)
{
    auto* r = static_cast<ByteReader*>(closure);
    if (length > r->size - r->pos) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

const EmbeddedPng* entry(int id)
{
    for (std::size_t i = 0; i < kEmbeddedPngCount; ++i)
    {
        if (kEmbeddedPngs[i].id == id) return &kEmbeddedPngs[i];
    }
    return nullptr;
}

// Decodes the embedded bytes with cairo's PNG reader, as the toolkit does.
Surface decode(const EmbeddedPng& png)
{
    ByteReader reader{png.data, png.size, 0};
    Surface s(cairo_image_surface_create_from_png_stream(readBytes, &reader));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(s.get());
    return s;
}

std::uint32_t pixel(cairo_surface_t* s, int x, int y)
{
    const unsigned char* row =
        cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    std::uint32_t p;
    std::memcpy(&p, row + 4 * x, sizeof p);
    return p;
}

int alpha(cairo_surface_t* s, int x, int y)
{
    return static_cast<int>(pixel(s, x, y) >> 24);
}

bool framesEqual(cairo_surface_t* s, int width, int frameHeight, int a, int b)
{
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < width; ++x)
            if (pixel(s, x, a * frameHeight + y) != pixel(s, x, b * frameHeight + y)) return false;
    return true;
}
} // namespace

TEST(EmbeddedArtwork, HoldsExactlyTheBitmapsTheEditorLoads)
{
    std::set<int> expected;
    for (const Expected& e : kExpected)
        expected.insert(e.id);
    std::multiset<int> embedded;
    for (std::size_t i = 0; i < kEmbeddedPngCount; ++i)
        embedded.insert(kEmbeddedPngs[i].id);
    EXPECT_EQ(embedded, std::multiset<int>(expected.begin(), expected.end()));
}

TEST(EmbeddedArtwork, EveryBitmapDecodesToItsSizeAndFrameLayout)
{
    for (const Expected& e : kExpected)
    {
        SCOPED_TRACE(e.id);
        const EmbeddedPng* png = entry(e.id);
        ASSERT_NE(png, nullptr);
        Surface s = decode(*png);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(cairo_image_surface_get_width(s.get()), e.width);
        EXPECT_EQ(cairo_image_surface_get_height(s.get()), e.height);
        // The controls take heightOfOneImage = height / frames (integer).
        EXPECT_EQ(e.height / e.frames, e.frameHeight);
        EXPECT_EQ(e.height % e.frames, 0);
    }
}

TEST(EmbeddedArtwork, NeighbouringFramesOfEveryStripDiffer)
{
    // A repeated frame would be a knob position, lever step or button state
    // that the user cannot see.
    for (const Expected& e : kExpected)
    {
        if (e.frames < 2) continue;
        SCOPED_TRACE(e.id);
        Surface s = decode(*entry(e.id));
        ASSERT_NE(s, nullptr);
        for (int f = 0; f + 1 < e.frames; ++f)
            EXPECT_FALSE(framesEqual(s.get(), e.width, e.frameHeight, f, f + 1)) << "frame " << f;
    }
}

TEST(EmbeddedArtwork, StripsAreOpaqueAndMarkerLightsFadeOut)
{
    for (const Expected& e : kExpected)
    {
        SCOPED_TRACE(e.id);
        Surface s = decode(*entry(e.id));
        ASSERT_NE(s, nullptr);
        if (e.opaque)
        {
            int transparent = 0;
            for (int y = 0; y < e.height; ++y)
                for (int x = 0; x < e.width; ++x)
                    transparent += alpha(s.get(), x, y) != 255;
            EXPECT_EQ(transparent, 0);
            continue;
        }
        // The light band fades to nothing at both ends and is strong in the
        // middle, so its edges never show as it slides along the groove.
        const int mid = e.height / 2;
        EXPECT_LE(alpha(s.get(), 0, mid), 8);
        EXPECT_LE(alpha(s.get(), e.width - 1, mid), 8);
        EXPECT_GE(alpha(s.get(), e.width / 2, mid), 200);
    }
}
