#include "resources/EditorArtwork.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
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

double brightness(cairo_surface_t* s, int x, int y)
{
    const std::uint32_t p = pixel(s, x, y);
    return ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff);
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

TEST(EmbeddedArtwork, KnobPointerTurnsClockwiseInEvenSteps)
{
    // The pointer is the brightest thing on the ring just inside the knob's
    // rim; find its angle (degrees clockwise from 12 o'clock) in each frame.
    const Expected& knob = kExpected[2];
    ASSERT_EQ(knob.id, 2002);
    Surface s = decode(*entry(knob.id));
    ASSERT_NE(s, nullptr);
    const double centre = knob.width / 2.0;
    std::vector<double> angles;
    for (int f = 0; f < knob.frames; ++f)
    {
        std::vector<double> ring;
        double peak = 0.0;
        for (int tenth = -1800; tenth < 1800; ++tenth)
        {
            const double a = tenth / 10.0 * std::numbers::pi / 180.0;
            const int x = static_cast<int>(std::floor(centre + 14.0 * std::sin(a)));
            const int y = static_cast<int>(std::floor(centre - 14.0 * std::cos(a)));
            ring.push_back(brightness(s.get(), x, f * knob.frameHeight + y));
            peak = std::max(peak, ring.back());
        }
        // Centre of the brightest stretch: the pointer is about two pixels
        // wide, so its samples plateau.
        double sum = 0.0;
        int count = 0;
        for (std::size_t i = 0; i < ring.size(); ++i)
        {
            if (ring[i] >= 0.9 * peak)
            {
                sum += static_cast<double>(i) / 10.0 - 180.0;
                ++count;
            }
        }
        angles.push_back(sum / count);
    }
    // Minimum on the left of 12 o'clock, maximum on the right, mirrored.
    EXPECT_LT(angles.front(), -90.0);
    EXPECT_NEAR(angles.back(), -angles.front(), 2.0);
    const double step = (angles.back() - angles.front()) / (knob.frames - 1);
    for (int f = 0; f < knob.frames; ++f)
    {
        SCOPED_TRACE(f);
        // An even sweep, to within the half pixel the sampling resolves.
        EXPECT_NEAR(angles[static_cast<std::size_t>(f)], angles.front() + f * step, 2.0);
    }
}

TEST(EmbeddedArtwork, LeverKnobFollowsTheDragRowsFromTopToBottom)
{
    // The lever's mouse handling maps rows 38 (top, frame 0) to 152 (bottom,
    // last frame) of the control; the knob in the picture must sit there.
    // Its red face ring marks its centre.
    const Expected& lever = kExpected[5];
    ASSERT_EQ(lever.id, 2005);
    Surface s = decode(*entry(lever.id));
    ASSERT_NE(s, nullptr);
    double previous = 0.0;
    for (int f = 0; f < lever.frames; ++f)
    {
        SCOPED_TRACE(f);
        double rowSum = 0.0;
        int count = 0;
        for (int y = 0; y < lever.frameHeight; ++y)
            for (int x = 0; x < lever.width; ++x)
            {
                const std::uint32_t p = pixel(s.get(), x, f * lever.frameHeight + y);
                const int r = (p >> 16) & 0xff;
                const int g = (p >> 8) & 0xff;
                if (r > 110 && g < 70)
                {
                    rowSum += y;
                    ++count;
                }
            }
        ASSERT_GT(count, 0);
        const double row = rowSum / count;
        if (f == 0)
        {
            EXPECT_NEAR(row, 38.0, 2.0);
        }
        else
        {
            EXPECT_GT(row, previous);
        }
        if (f == lever.frames - 1)
        {
            EXPECT_NEAR(row, 152.0, 2.0);
        }
        previous = row;
    }
}
