/*
 * Provides cairo drawing helpers for the art painters: colour arithmetic, path builders, styled
 * text, procedural metal and wood textures, and small ornaments such as sunken frames, screws and
 * lamps. Text goes through selectFace and advance, so textWidth measures exactly what drawText
 * places, and the public text calls save and restore the context so font and colour choices do not
 * leak to the caller. The textures fill rows of noise from an Rng seeded by the caller and soften
 * them with boxBlur. paintPixels then evaluates a per-pixel shade function into an opaque image
 * and paints it at the target position.
 */
#include "Paint.h"

#include "Rng.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = std::numbers::pi;

// Maps a face to a font family; the return after the switch covers values outside the enum.
const char* family(Face face)
{
    switch (face)
    {
    case Face::Sans:
    case Face::SansBold:
        return "DejaVu Sans";
    case Face::SerifBold:
        return "DejaVu Serif";
    case Face::MonoBold:
        return "DejaVu Sans Mono";
    }
    return "DejaVu Sans";
}

void selectFace(cairo_t* cr, const TextStyle& style)
{
    // Every face but plain Sans is drawn bold.
    const bool bold = style.face != Face::Sans;
    cairo_select_font_face(cr, family(style.face), CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, style.sizePx);
    // Unhinted outlines with grey antialiasing: the same pixels on every
    // machine that has the same fonts, whatever its desktop settings.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double advance(cairo_t* cr, const char* text, const TextStyle& style)
{
    if (style.trackingPx == 0.0)
    {
        cairo_text_extents_t e;
        cairo_text_extents(cr, text, &e);
        return e.x_advance;
    }
    double width = 0.0;
    const std::string s(text);
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        const char one[2] = {s[i], 0};
        cairo_text_extents_t e;
        cairo_text_extents(cr, one, &e);
        width += e.x_advance + (i + 1 < s.size() ? style.trackingPx : 0.0);
    }
    return width;
}

// Aligns by shifting the left edge by all or half of the measured width. Tracked text is shown one
// byte at a time, each at its own move_to, stepping by that byte's advance plus tracking, the same
// sum advance computed.
void placeText(cairo_t* cr, const char* text, double x, double y, const TextStyle& style)
{
    const double width = advance(cr, text, style);
    double left = x;
    if (style.align == Align::Centre)
        left = x - width / 2.0;
    else if (style.align == Align::Right)
        left = x - width;
    if (style.trackingPx == 0.0)
    {
        cairo_move_to(cr, left, y);
        cairo_show_text(cr, text);
        return;
    }
    const std::string s(text);
    for (char c : s)
    {
        const char one[2] = {c, 0};
        cairo_text_extents_t e;
        cairo_text_extents(cr, one, &e);
        cairo_move_to(cr, left, y);
        cairo_show_text(cr, one);
        left += e.x_advance + style.trackingPx;
    }
}

// Blurs a row of values with a running box, wrapping at the ends.
void boxBlur(std::vector<double>& v, int radius)
{
    const int n = static_cast<int>(v.size());
    std::vector<double> out(v.size());
    double sum = 0.0;
    // Primes the sum with the window centred on index 0, wrapping negative indices to the row's
    // end; (i + n) % n stays non-negative only while radius is at most the row length.
    for (int i = -radius; i <= radius; ++i)
        sum += v[static_cast<std::size_t>((i + n) % n)];
    for (int i = 0; i < n; ++i)
    {
        // Each output is the mean of 2 × radius + 1 values, 19 for radius 9. The sum then gains
        // the value entering on the right and loses the one leaving on the left, so the window
        // moves to centre i + 1 at constant cost per element.
        out[static_cast<std::size_t>(i)] = sum / (2 * radius + 1);
        sum += v[static_cast<std::size_t>((i + radius + 1) % n)];
        sum -= v[static_cast<std::size_t>((i - radius + n) % n)];
    }
    v.swap(out);
}

// Clamps each channel to 0..1, rounds it to 0..255 (0.5 becomes 128) and packs it with full alpha
// in the top byte, the native 32-bit layout of cairo's ARGB32; with full alpha, premultiplication
// leaves the colour unchanged.
std::uint32_t packPixel(double r, double g, double b)
{
    auto channel = [](double c)
    { return static_cast<std::uint32_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0)); };
    return 0xff000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// Fills an image with shade(x, y) -> colour and paints it at (x, y).
template <typename Shade> void paintPixels(cairo_t* cr, int x, int y, int w, int h, Shade shade)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Flushing before writing the data directly and marking it dirty afterwards keeps cairo's view
    // of the surface in step with the hand-written pixels.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    // Rows are stride bytes apart, which can be more than 4 × w.
    const int stride = cairo_image_surface_get_stride(image);
    for (int j = 0; j < h; ++j)
    {
        auto* row = reinterpret_cast<std::uint32_t*>(data + j * stride);
        for (int i = 0; i < w; ++i)
        {
            const Rgb c = shade(i, j);
            row[i] = packPixel(c.r, c.g, c.b);
        }
    }
    cairo_surface_mark_dirty(image);
    cairo_save(cr);
    // The source is placed at (x, y) so image pixel (0, 0) lands there, and the rectangle limits
    // the fill to the image's area.
    cairo_set_source_surface(cr, image, x, y);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
}
} // namespace

// Linear blend: t = 0 gives a, t = 1 gives b; neither t nor the result is clamped.
Rgb mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Channels may leave 0..1; in the textures packPixel clamps them when pixels are written.
Rgb scaled(Rgb c, double factor)
{
    return {c.r * factor, c.g * factor, c.b * factor};
}

void setColour(cairo_t* cr, Rgb c, double alpha)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Builds a closed path of four quarter arcs clockwise from the top-right corner, in a new sub-path
// so it does not join an existing current point. The radius is capped at half the shorter side, so
// a 10 × 142 slot with radius 5 becomes a capsule with fully round ends.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    const double r = std::min({radius, w / 2.0, h / 2.0});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2.0, 0.0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0.0, kPi / 2.0);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2.0, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

// Selects the style's face inside save/restore, so measuring leaves the caller's font untouched.
double textWidth(cairo_t* cr, const char* text, const TextStyle& style)
{
    cairo_save(cr);
    selectFace(cr, style);
    const double width = advance(cr, text, style);
    cairo_restore(cr);
    return width;
}

// The baseline sits at y, and x is the left end, centre or right end according to the style's
// alignment.
void drawText(cairo_t* cr, const char* text, double x, double y, const TextStyle& style, Rgb colour,
              double alpha)
{
    cairo_save(cr);
    selectFace(cr, style);
    setColour(cr, colour, alpha);
    placeText(cr, text, x, y, style);
    cairo_new_path(cr); // show_text leaves a current point an arc would join
    cairo_restore(cr);
}

void engraveText(cairo_t* cr, const char* text, double x, double y, const TextStyle& style,
                 Rgb fill, Rgb edge)
{
    // The edge colour goes down first, one pixel lower at 0.8 alpha, and the fill on top, leaving
    // a line of edge colour under the letters.
    drawText(cr, text, x, y + 1.0, style, edge, 0.8);
    drawText(cr, text, x, y, style, fill);
}

void drawTextInBox(cairo_t* cr, const char* text, double x, double y, double w, double h,
                   const TextStyle& style, Rgb colour, double alpha)
{
    // DejaVu capitals stand 0.73 em high.
    const double capHeight = 0.73 * style.sizePx;
    // The anchor is the box's left edge, centre or right edge, matching what placeText aligns
    // against.
    double anchor = x + w / 2.0;
    if (style.align == Align::Left)
        anchor = x;
    else if (style.align == Align::Right)
        anchor = x + w;
    // Setting the baseline half the cap height below the box's middle centres capitals vertically;
    // for h = 20 and a 10-pixel font the baseline falls at y + 13.65.
    drawText(cr, text, anchor, y + (h + capHeight) / 2.0, style, colour, alpha);
}

void paintBrushedMetal(cairo_t* cr, int x, int y, int w, int h, Rgb base, std::uint64_t seed)
{
    // Each row gets its own noise, blurred along the row only, so the marks run horizontally.
    Rng rng(seed);
    std::vector<std::vector<double>> streaks(static_cast<std::size_t>(h));
    std::vector<double> rowShade(static_cast<std::size_t>(h));
    double drift = 0.0;
    for (int j = 0; j < h; ++j)
    {
        auto& row = streaks[static_cast<std::size_t>(j)];
        row.resize(static_cast<std::size_t>(w));
        for (double& v : row)
            v = rng.bipolar();
        // Two box passes make long, soft brush marks.
        boxBlur(row, 9);
        // Two radius-9 box passes equal a triangle-shaped kernel 37 values wide.
        boxBlur(row, 9);
        // drift keeps 0.8 of its last value and takes 0.2 of new noise, so neighbouring rows shade
        // alike and brightness wanders slowly down the plate; the second term adds independent
        // row-to-row variation.
        drift = 0.8 * drift + 0.2 * rng.bipolar();
        rowShade[static_cast<std::size_t>(j)] = 0.025 * drift + 0.012 * rng.bipolar();
    }
    paintPixels(cr, x, y, w, h,
                [&](int i, int j)
                {
                    // u and v come from absolute coordinates rather than i and j, so the sheen
                    // lines up across areas painted by separate calls.
                    const double u = (x + i) / 401.0;
                    const double v = (y + j) / 570.0;
                    // A broad diagonal sheen, as under a light above and to the left.
                    const double sheen = 0.07 * std::cos((u * 0.8 + v * 0.5 - 0.35) * 2.0 * kPi);
                    const double grain =
                        0.22 * streaks[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
                    // The factor sits near 1, pushed up or down by the three terms; packPixel
                    // clamps the scaled colour.
                    return scaled(base,
                                  1.0 + sheen + grain + rowShade[static_cast<std::size_t>(j)]);
                });
}

void paintWood(cairo_t* cr, int x, int y, int w, int h, bool grainAcross, std::uint64_t seed)
{
    Rng rng(seed);
    // The random phases shift the wobble, so different seeds give different figure.
    const double phase1 = rng.bipolar() * kPi;
    const double phase2 = rng.bipolar() * kPi;
    // along and across swap with grainAcross, so fibres always holds one blurred line per position
    // across the grain.
    const int along = grainAcross ? h : w;
    const int across = grainAcross ? w : h;
    std::vector<std::vector<double>> fibres(static_cast<std::size_t>(across));
    for (auto& line : fibres)
    {
        line.resize(static_cast<std::size_t>(along));
        for (double& v : line)
            v = rng.bipolar();
        boxBlur(line, 6);
    }
    const Rgb light = hex(0x6a4226);
    const Rgb dark = hex(0x2a170c);
    paintPixels(cr, x, y, w, h,
                [&](int i, int j)
                {
                    const int a = grainAcross ? j + y : i + x; // position along the grain
                    const int c = grainAcross ? i + x : j + y; // position across it
                    const double wobble =
                        2.2 * std::sin(a * 0.011 + phase1) + 0.9 * std::sin(a * 0.037 + phase2);
                    // Rings repeat about every 4.3 pixels across the grain (1 / 0.23), bent along
                    // it by the wobble.
                    const double rings = c * 0.23 + wobble;
                    const double ring = rings - std::floor(rings);
                    // Example: 0.5 gives 0.125 and 0.9 gives 0.729, so most of each ring stays
                    // near zero.
                    const double figure = std::pow(ring, 3.0); // late wood: thin dark lines
                    const double fibre = 0.5 *
                                         fibres[static_cast<std::size_t>(grainAcross ? i : j)]
                                               [static_cast<std::size_t>(grainAcross ? j : i)];
                    // The base of 0.55 darkens by up to 0.45 at the end of each ring and moves
                    // with the fibre noise; clamping keeps t a valid blend between dark and light.
                    const double t = std::clamp(0.55 - 0.45 * figure + 0.18 * fibre, 0.0, 1.0);
                    return mix(dark, light, t);
                });
}

// A 1-pixel line centred half a pixel outside the rectangle covers the band just outside it. The
// gradient runs from dark at the top left to light at the bottom right so the area reads as
// recessed, and depth scales every alpha, with 0 drawing nothing.
void sunkenFrame(cairo_t* cr, double x, double y, double w, double h, double radius, double depth)
{
    cairo_save(cr);
    cairo_set_line_width(cr, 1.0);
    roundedRect(cr, x - 0.5, y - 0.5, w + 1.0, h + 1.0, radius + 0.5);
    cairo_pattern_t* edge = cairo_pattern_create_linear(x, y, x + w * 0.3, y + h);
    cairo_pattern_add_color_stop_rgba(edge, 0.0, 0.0, 0.0, 0.0, 0.55 * depth);
    cairo_pattern_add_color_stop_rgba(edge, 0.5, 0.0, 0.0, 0.0, 0.25 * depth);
    cairo_pattern_add_color_stop_rgba(edge, 1.0, 1.0, 1.0, 1.0, 0.45 * depth);
    cairo_set_source(cr, edge);
    cairo_stroke(cr);
    cairo_pattern_destroy(edge);
    cairo_restore(cr);
}

// Draws an offset shadow, a head highlighted towards the upper left, then a slot through the
// centre at slotAngle, 1.6 × radius long.
void screw(cairo_t* cr, double cx, double cy, double radius, double slotAngle)
{
    cairo_save(cr);
    cairo_arc(cr, cx + 0.6, cy + 0.8, radius + 0.4, 0.0, 2.0 * kPi);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.35);
    cairo_fill(cr);
    cairo_pattern_t* head = cairo_pattern_create_radial(cx - radius * 0.4, cy - radius * 0.4,
                                                        radius * 0.1, cx, cy, radius);
    cairo_pattern_add_color_stop_rgb(head, 0.0, 0.93, 0.93, 0.91);
    cairo_pattern_add_color_stop_rgb(head, 1.0, 0.45, 0.45, 0.44);
    cairo_arc(cr, cx, cy, radius, 0.0, 2.0 * kPi);
    cairo_set_source(cr, head);
    cairo_fill(cr);
    cairo_pattern_destroy(head);
    cairo_set_line_width(cr, radius * 0.35);
    cairo_set_source_rgba(cr, 0.15, 0.15, 0.15, 0.9);
    const double dx = std::cos(slotAngle) * radius * 0.8;
    const double dy = std::sin(slotAngle) * radius * 0.8;
    cairo_move_to(cr, cx - dx, cy - dy);
    cairo_line_to(cr, cx + dx, cy + dy);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A lit lamp adds a glow out to 2.6 × radius and a core blended towards white. An unlit one scales
// colour to 0.28 for the body and 0.45 for the core.
void lamp(cairo_t* cr, double cx, double cy, double radius, Rgb colour, bool lit)
{
    cairo_save(cr);
    if (lit)
    {
        cairo_pattern_t* glow =
            cairo_pattern_create_radial(cx, cy, radius * 0.5, cx, cy, radius * 2.6);
        cairo_pattern_add_color_stop_rgba(glow, 0.0, colour.r, colour.g, colour.b, 0.55);
        cairo_pattern_add_color_stop_rgba(glow, 1.0, colour.r, colour.g, colour.b, 0.0);
        cairo_arc(cr, cx, cy, radius * 2.6, 0.0, 2.0 * kPi);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    const Rgb body = lit ? colour : scaled(colour, 0.28);
    const Rgb core = lit ? mix(colour, hex(0xffffff), 0.7) : scaled(colour, 0.45);
    cairo_pattern_t* bulb = cairo_pattern_create_radial(cx - radius * 0.35, cy - radius * 0.35,
                                                        radius * 0.1, cx, cy, radius);
    cairo_pattern_add_color_stop_rgb(bulb, 0.0, core.r, core.g, core.b);
    cairo_pattern_add_color_stop_rgb(bulb, 1.0, body.r, body.g, body.b);
    cairo_arc(cr, cx, cy, radius, 0.0, 2.0 * kPi);
    cairo_set_source(cr, bulb);
    // fill_preserve keeps the circle so the outline strokes the same path.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(bulb);
    cairo_set_line_width(cr, 0.8);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.6);
    cairo_stroke(cr);
    cairo_restore(cr);
}
