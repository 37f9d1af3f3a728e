// The panel's moving parts: knob, lever, the two lever buttons and the rotor
// marker pieces.

#include "Painters.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr double kPi = std::numbers::pi;
constexpr double kKnobFrames = 101.0;
constexpr double kKnobSweepRad = 270.0 * kPi / 180.0; // 7:30 to 4:30 o'clock
constexpr double kLeverFrames = 65.0;
constexpr double kLeverSwingRad = 40.0 * kPi / 180.0; // the lever swings ±40°

// Point at radius r and angle a (radians clockwise from 12 o'clock).
void polar(double cx, double cy, double r, double a, double& x, double& y)
{
    x = cx + r * std::sin(a);
    y = cy - r * std::cos(a);
}

void disc(cairo_t* cr, double cx, double cy, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0.0, 2.0 * kPi);
}

// A square push button in a chrome bezel, cap colour and state given; used
// by the speed and stop buttons so the two look like a pair.
void pushButton(cairo_t* cr, double w, double h, Rgb cap, bool pressed, bool lit)
{
    setColour(cr, palette::kField);
    cairo_paint(cr);
    const double size = 22.0;
    const double x = (w - size) / 2.0;
    const double y = (h - size) / 2.0;
    // Shadow, bezel and the hole the cap moves in.
    roundedRect(cr, x + 0.8, y + 1.4, size, size, 4.0);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.55);
    cairo_fill(cr);
    cairo_pattern_t* chrome = cairo_pattern_create_linear(x, y, x + size * 0.4, y + size);
    cairo_pattern_add_color_stop_rgb(chrome, 0.0, 0.92, 0.92, 0.91);
    cairo_pattern_add_color_stop_rgb(chrome, 0.55, 0.52, 0.53, 0.54);
    cairo_pattern_add_color_stop_rgb(chrome, 1.0, 0.78, 0.78, 0.77);
    roundedRect(cr, x, y, size, size, 4.0);
    cairo_set_source(cr, chrome);
    cairo_fill(cr);
    cairo_pattern_destroy(chrome);
    roundedRect(cr, x + 2.5, y + 2.5, size - 5.0, size - 5.0, 2.5);
    setColour(cr, hex(0x0a0a0a));
    cairo_fill(cr);
    if (lit)
    {
        cairo_pattern_t* glow =
            cairo_pattern_create_radial(w / 2.0, h / 2.0, 2.0, w / 2.0, h / 2.0, 13.0);
        cairo_pattern_add_color_stop_rgba(glow, 0.0, cap.r, cap.g, cap.b, 0.7);
        cairo_pattern_add_color_stop_rgba(glow, 1.0, cap.r, cap.g, cap.b, 0.0);
        roundedRect(cr, x + 2.5, y + 2.5, size - 5.0, size - 5.0, 2.5);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    // The cap: raised when released, sunk and darker at its top when held.
    const double inset = pressed ? 4.5 : 3.5;
    const double drop = pressed ? 0.8 : 0.0;
    const double cx = x + inset;
    const double cy = y + inset + drop;
    const double cs = size - 2.0 * inset;
    cairo_pattern_t* face = cairo_pattern_create_linear(cx, cy, cx, cy + cs);
    const Rgb top = pressed ? scaled(cap, 0.45) : mix(cap, hex(0xffffff), lit ? 0.45 : 0.3);
    const Rgb bottom = pressed ? scaled(cap, 0.8) : scaled(cap, 0.7);
    cairo_pattern_add_color_stop_rgb(face, 0.0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(face, 1.0, bottom.r, bottom.g, bottom.b);
    roundedRect(cr, cx, cy, cs, cs, 2.0);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    if (pressed)
    {
        // The bezel's rim shades the top of a sunk cap.
        cairo_pattern_t* rimShade = cairo_pattern_create_linear(0.0, cy, 0.0, cy + 4.0);
        cairo_pattern_add_color_stop_rgba(rimShade, 0.0, 0, 0, 0, 0.75);
        cairo_pattern_add_color_stop_rgba(rimShade, 1.0, 0, 0, 0, 0.0);
        roundedRect(cr, cx, cy, cs, cs, 2.0);
        cairo_set_source(cr, rimShade);
        cairo_fill(cr);
        cairo_pattern_destroy(rimShade);
    }
    // A soft sheen across the upper half of the cap.
    roundedRect(cr, cx + 1.5, cy + 1.0, cs - 3.0, cs * 0.4, 1.5);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, pressed ? 0.06 : (lit ? 0.3 : 0.14));
    cairo_fill(cr);
}

void markerBand(cairo_t* cr, Rgb colour)
{
    // Bright core fading to nothing at both ends (a Gaussian sampled in
    // stops) and softly at the top and bottom rows.
    cairo_pattern_t* across = cairo_pattern_create_linear(0.0, 0.0, 120.0, 0.0);
    for (int i = 0; i <= 24; ++i)
    {
        const double t = i / 24.0;
        const double d = (t - 0.5) / 0.21;
        const double a = std::exp(-d * d);
        const Rgb c = mix(colour, hex(0xfff6de), 0.6 * a * a);
        cairo_pattern_add_color_stop_rgba(across, t, c.r, c.g, c.b, 0.95 * a);
    }
    cairo_pattern_t* rows = cairo_pattern_create_linear(0.0, 0.0, 0.0, 14.0);
    cairo_pattern_add_color_stop_rgba(rows, 0.0, 0, 0, 0, 0.15);
    cairo_pattern_add_color_stop_rgba(rows, 0.2, 0, 0, 0, 0.85);
    cairo_pattern_add_color_stop_rgba(rows, 0.45, 0, 0, 0, 1.0);
    cairo_pattern_add_color_stop_rgba(rows, 0.8, 0, 0, 0, 0.8);
    cairo_pattern_add_color_stop_rgba(rows, 1.0, 0, 0, 0, 0.15);
    cairo_set_source(cr, across);
    cairo_mask(cr, rows);
    cairo_pattern_destroy(rows);
    cairo_pattern_destroy(across);
}
} // namespace

void paintKnob(cairo_t* cr, int frame)
{
    const double cx = 22.0;
    const double cy = 22.0;
    setColour(cr, palette::kField);
    cairo_paint(cr);

    // Scale: eleven dots, the ends and the centre a little larger.
    for (int i = 0; i <= 10; ++i)
    {
        const double a = -kKnobSweepRad / 2.0 + kKnobSweepRad * i / 10.0;
        double x, y;
        polar(cx, cy, 19.8, a, x, y);
        const bool major = i == 0 || i == 5 || i == 10;
        disc(cr, x, y, major ? 1.15 : 0.8);
        setColour(cr, palette::kIvory, major ? 0.95 : 0.7);
        cairo_fill(cr);
    }

    // Shadow cast down and right.
    cairo_pattern_t* shadow =
        cairo_pattern_create_radial(cx + 1.3, cy + 2.0, 13.0, cx + 1.3, cy + 2.0, 17.8);
    cairo_pattern_add_color_stop_rgba(shadow, 0.0, 0, 0, 0, 0.7);
    cairo_pattern_add_color_stop_rgba(shadow, 1.0, 0, 0, 0, 0.0);
    disc(cr, cx + 1.3, cy + 2.0, 17.8);
    cairo_set_source(cr, shadow);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);

    // Knurled skirt.
    cairo_pattern_t* skirt = cairo_pattern_create_linear(cx - 12, cy - 16, cx + 10, cy + 16);
    cairo_pattern_add_color_stop_rgb(skirt, 0.0, 0.42, 0.42, 0.43);
    cairo_pattern_add_color_stop_rgb(skirt, 0.5, 0.17, 0.17, 0.18);
    cairo_pattern_add_color_stop_rgb(skirt, 1.0, 0.09, 0.09, 0.10);
    disc(cr, cx, cy, 16.0);
    cairo_set_source(cr, skirt);
    cairo_fill(cr);
    cairo_pattern_destroy(skirt);
    cairo_set_line_width(cr, 0.6);
    for (int i = 0; i < 60; ++i)
    {
        const double a = 2.0 * kPi * i / 60.0;
        double x0, y0, x1, y1;
        polar(cx, cy, 13.6, a, x0, y0);
        polar(cx, cy, 15.7, a, x1, y1);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        const double light = 0.5 + 0.5 * std::cos(a + kPi / 4.0); // brightest upper left
        cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.05 + 0.16 * light);
        cairo_stroke(cr);
    }
    disc(cr, cx, cy, 15.9);
    cairo_set_line_width(cr, 0.7);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.8);
    cairo_stroke(cr);

    // Glossy black cap with a fixed highlight: only the pointer turns.
    cairo_pattern_t* cap = cairo_pattern_create_linear(cx - 9, cy - 12, cx + 9, cy + 12);
    cairo_pattern_add_color_stop_rgb(cap, 0.0, 0.30, 0.30, 0.31);
    cairo_pattern_add_color_stop_rgb(cap, 0.45, 0.10, 0.10, 0.11);
    cairo_pattern_add_color_stop_rgb(cap, 1.0, 0.03, 0.03, 0.03);
    disc(cr, cx, cy, 12.6);
    cairo_set_source(cr, cap);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);
    cairo_pattern_t* rim = cairo_pattern_create_linear(cx - 9, cy - 12, cx + 9, cy + 12);
    cairo_pattern_add_color_stop_rgba(rim, 0.0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(rim, 0.5, 1, 1, 1, 0.05);
    cairo_pattern_add_color_stop_rgba(rim, 1.0, 0, 0, 0, 0.5);
    disc(cr, cx, cy, 12.3);
    cairo_set_line_width(cr, 0.8);
    cairo_set_source(cr, rim);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
    cairo_pattern_t* gloss =
        cairo_pattern_create_radial(cx - 4.5, cy - 6.0, 0.5, cx - 3.0, cy - 4.0, 9.0);
    cairo_pattern_add_color_stop_rgba(gloss, 0.0, 1, 1, 1, 0.30);
    cairo_pattern_add_color_stop_rgba(gloss, 1.0, 1, 1, 1, 0.0);
    disc(cr, cx, cy, 12.0);
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);

    // Pointer from near the centre across the skirt.
    const double a = -kKnobSweepRad / 2.0 + kKnobSweepRad * frame / (kKnobFrames - 1.0);
    double x0, y0, x1, y1;
    polar(cx, cy, 4.0, a, x0, y0);
    polar(cx, cy, 15.4, a, x1, y1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x0 + 0.4, y0 + 0.6);
    cairo_line_to(cr, x1 + 0.4, y1 + 0.6);
    cairo_set_line_width(cr, 2.6);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.6);
    cairo_stroke(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_width(cr, 2.0);
    setColour(cr, hex(0xf6efdc));
    cairo_stroke(cr);
}

void paintLever(cairo_t* cr, int frame)
{
    const double w = 55.0;
    const double cx = w / 2.0;
    const double pivotY = 95.0;
    // 57 px of travel on either side (rows 38 to 152) is sin 40° of the arm.
    const double armPx = 57.0 / std::sin(kLeverSwingRad);

    setColour(cr, palette::kField);
    cairo_paint(cr);
    const TextStyle label{Face::SansBold, 7.5, 0.8, Align::Centre};
    drawText(cr, "TREMOLO", cx, 10.5, label, palette::kIvory);
    drawText(cr, "CHORALE", cx, 182.5, label, palette::kIvory);

    // Travel marks beside the slot, one per eighth of the travel.
    for (int i = 0; i <= 8; ++i)
    {
        const double y = 38.0 + 114.0 * i / 8.0;
        const double len = (i == 0 || i == 8) ? 7.0 : (i == 4 ? 5.0 : 3.0);
        cairo_set_line_width(cr, 1.0);
        setColour(cr, palette::kIvory, 0.55);
        cairo_move_to(cr, cx - 9.0 - len, y + 0.5);
        cairo_line_to(cr, cx - 9.0, y + 0.5);
        cairo_move_to(cr, cx + 9.0, y + 0.5);
        cairo_line_to(cr, cx + 9.0 + len, y + 0.5);
        cairo_stroke(cr);
    }

    // The slot the arm moves in, and its chrome pivot boss.
    roundedRect(cr, cx - 5.0, 24.0, 10.0, 142.0, 5.0);
    setColour(cr, hex(0x050505));
    cairo_fill(cr);
    sunkenFrame(cr, cx - 5.0, 24.0, 10.0, 142.0, 5.0, 1.0);
    cairo_pattern_t* boss = cairo_pattern_create_radial(cx - 2, pivotY - 2, 0.5, cx, pivotY, 6.5);
    cairo_pattern_add_color_stop_rgb(boss, 0.0, 0.95, 0.95, 0.94);
    cairo_pattern_add_color_stop_rgb(boss, 1.0, 0.35, 0.35, 0.36);
    disc(cr, cx, pivotY, 6.5);
    cairo_set_source(cr, boss);
    cairo_fill(cr);
    cairo_pattern_destroy(boss);

    // Frame 0 is the top (tremolo), the last frame the bottom (chorale).
    const double p = frame / (kLeverFrames - 1.0);
    const double angle = kLeverSwingRad - p * 2.0 * kLeverSwingRad;
    const double knobY = pivotY - armPx * std::sin(angle);
    // The arm comes out of the panel towards the viewer: the knob looks
    // largest when the arm points straight out.
    const double radius = 10.5 + 1.8 * std::cos(angle);
    const double lift = std::cos(angle); // how far the knob stands out

    // Arm: shadow first, then the chrome rod.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx + 2.0, pivotY + 2.0);
    cairo_line_to(cr, cx + 2.0 + 3.0 * lift, knobY + 3.0 + 3.0 * lift);
    cairo_set_line_width(cr, 6.0);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.45);
    cairo_stroke(cr);
    cairo_pattern_t* rod = cairo_pattern_create_linear(cx - 3.0, 0.0, cx + 3.0, 0.0);
    cairo_pattern_add_color_stop_rgb(rod, 0.0, 0.45, 0.45, 0.46);
    cairo_pattern_add_color_stop_rgb(rod, 0.35, 0.97, 0.97, 0.96);
    cairo_pattern_add_color_stop_rgb(rod, 1.0, 0.38, 0.38, 0.39);
    cairo_move_to(cr, cx, pivotY);
    cairo_line_to(cr, cx, knobY);
    cairo_set_line_width(cr, 5.0);
    cairo_set_source(cr, rod);
    cairo_stroke(cr);
    cairo_pattern_destroy(rod);

    // Knob: shadow, then a glossy black ball lit from the upper left.
    cairo_pattern_t* shade =
        cairo_pattern_create_radial(cx + 3.0 * lift + 1.5, knobY + 3.0 * lift + 2.0, radius * 0.6,
                                    cx + 3.0 * lift + 1.5, knobY + 3.0 * lift + 2.0, radius + 3.0);
    cairo_pattern_add_color_stop_rgba(shade, 0.0, 0, 0, 0, 0.6);
    cairo_pattern_add_color_stop_rgba(shade, 1.0, 0, 0, 0, 0.0);
    disc(cr, cx + 3.0 * lift + 1.5, knobY + 3.0 * lift + 2.0, radius + 3.0);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    cairo_pattern_t* ball = cairo_pattern_create_radial(cx - radius * 0.35, knobY - radius * 0.4,
                                                        radius * 0.05, cx, knobY, radius);
    cairo_pattern_add_color_stop_rgb(ball, 0.0, 0.62, 0.60, 0.58);
    cairo_pattern_add_color_stop_rgb(ball, 0.35, 0.16, 0.15, 0.15);
    cairo_pattern_add_color_stop_rgb(ball, 1.0, 0.02, 0.02, 0.02);
    disc(cr, cx, knobY, radius);
    cairo_set_source(cr, ball);
    cairo_fill(cr);
    cairo_pattern_destroy(ball);
    disc(cr, cx, knobY, radius - 0.4);
    cairo_set_line_width(cr, 0.8);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.12);
    cairo_stroke(cr);
    // A red ring around the knob's face, like the lever of a drawbar organ.
    disc(cr, cx, knobY, radius * 0.55);
    cairo_set_line_width(cr, 1.2);
    setColour(cr, hex(0xb3261c), 0.85);
    cairo_stroke(cr);
}

void paintStopButton(cairo_t* cr, int frame)
{
    const bool on = frame == 1;
    pushButton(cr, 26.0, 36.0, on ? hex(0xf2321f) : hex(0x5c1611), false, on);
}

void paintSpeedButton(cairo_t* cr, int frame)
{
    pushButton(cr, 27.0, 36.0, hex(0x2e2f31), frame == 1, false);
}

void paintMarkerTrack(cairo_t* cr, int)
{
    cairo_pattern_t* groove = cairo_pattern_create_linear(0.0, 0.0, 0.0, 12.0);
    cairo_pattern_add_color_stop_rgb(groove, 0.0, 0.0, 0.0, 0.0);
    cairo_pattern_add_color_stop_rgb(groove, 0.35, 0.05, 0.05, 0.05);
    cairo_pattern_add_color_stop_rgb(groove, 1.0, 0.13, 0.12, 0.12);
    cairo_rectangle(cr, 0, 0, 298, 12);
    cairo_set_source(cr, groove);
    cairo_fill(cr);
    cairo_pattern_destroy(groove);
    // Fine graduation, as on a dial: every 1/24 of the groove.
    for (int i = 1; i < 24; ++i)
    {
        const double x = std::floor(298.0 * i / 24.0) + 0.5;
        cairo_move_to(cr, x, i % 6 == 0 ? 3.0 : 5.0);
        cairo_line_to(cr, x, 12.0 - (i % 6 == 0 ? 3.0 : 5.0));
        cairo_set_line_width(cr, 1.0);
        cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, i % 6 == 0 ? 0.12 : 0.06);
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, 0, 0, 298, 1);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.8);
    cairo_fill(cr);
}

void paintHornBand(cairo_t* cr, int)
{
    markerBand(cr, palette::kAmber);
}

void paintDrumBand(cairo_t* cr, int)
{
    markerBand(cr, hex(0xff8a3d));
}
