// The two bar rows under the panel: lamps and legends of the upper row and
// the small buttons of the preset bar. Frames are 14 pixels high (10 for the
// BANK and PRESET labels).

#include "Painters.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace
{
constexpr double kPi = std::numbers::pi;

// Paints the whole current clip, which under renderPiece is one frame, in the console colour as
// the ground for everything drawn after.
void consoleGround(cairo_t* cr)
{
    setColour(cr, palette::kConsole);
    cairo_paint(cr);
}

// A dark window with a lamp on the left and a legend beside it.
void legendWindow(cairo_t* cr, double x, double w, const char* text, Rgb lit, bool on)
{
    // The window is 12 pixels high, inset by 1 on every side of a 14-pixel frame.
    roundedRect(cr, x + 1.0, 1.0, w - 2.0, 12.0, 2.5);
    setColour(cr, hex(0x050505));
    cairo_fill(cr);
    sunkenFrame(cr, x + 1.0, 1.0, w - 2.0, 12.0, 2.5, 0.6);
    lamp(cr, x + 7.0, 7.0, 2.4, lit, on);
    const TextStyle style{Face::SansBold, 7.0, 0.4, Align::Centre};
    // The legend box starts right of the lamp and ends 2 pixels short of the window's right end.
    // For BYPASS (w 58) it spans 11 to 56, which is 45 pixels.
    const double textLeft = x + 11.0;
    // Lit legends are brightened a quarter of the way towards white; unlit ones use the dim text
    // colour.
    drawTextInBox(cr, text, textLeft, 1.0, x + w - 2.0 - textLeft, 12.0, style,
                  on ? mix(lit, hex(0xffffff), 0.25) : palette::kDimText);
}

void twoStateLegend(cairo_t* cr, int frame, double w, const char* text, Rgb lit)
{
    consoleGround(cr);
    // Frame 1 is lit, frame 0 dark.
    legendWindow(cr, 0.0, w, text, lit, frame == 1);
}

void triangle(cairo_t* cr, double cx, double cy, double size, bool pointsRight)
{
    // The tip sits 0.55·size ahead of the centre and the base 0.45·size behind, and the triangle
    // is 1.2·size tall. For size 7 that is 3.85 ahead, 3.15 behind and ±4.2 high.
    const double dir = pointsRight ? 1.0 : -1.0;
    cairo_move_to(cr, cx + dir * size * 0.55, cy);
    cairo_line_to(cr, cx - dir * size * 0.45, cy - size * 0.6);
    cairo_line_to(cr, cx - dir * size * 0.45, cy + size * 0.6);
    cairo_close_path(cr);
}

// 0 idle, 1 hovered, 2 pressed.
void arrowButton(cairo_t* cr, int frame, Rgb colour)
{
    consoleGround(cr);
    const bool pressed = frame == 2;
    roundedRect(cr, 0.5, 1.5, 11.0, 11.0, 2.0);
    setColour(cr, pressed ? hex(0x0b0b0a) : hex(0x252321));
    cairo_fill(cr);
    if (pressed) sunkenFrame(cr, 0.5, 1.5, 11.0, 11.0, 2.0, 0.8);
    // Pressed frames move the arrow 0.6 pixel down and right, as if pushed in.
    const double shift = pressed ? 0.6 : 0.0;
    if (frame > 0)
    {
        // Only hovered and pressed frames get a radial glow of the arrow colour, fading out
        // towards the edge. The pressed glow is twice as strong (alpha 0.6 against 0.3).
        cairo_pattern_t* glow = cairo_pattern_create_radial(6.0, 7.0, 0.5, 6.0, 7.0, 6.5);
        cairo_pattern_add_color_stop_rgba(glow, 0.0, colour.r, colour.g, colour.b,
                                          pressed ? 0.6 : 0.3);
        cairo_pattern_add_color_stop_rgba(glow, 1.0, colour.r, colour.g, colour.b, 0.0);
        roundedRect(cr, 0.5, 1.5, 11.0, 11.0, 2.0);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    triangle(cr, 6.2 + shift, 7.0 + shift, 7.0, true);
    // Idle arrows are darkened to 72 %, hovered ones brightened 20 % towards white and pressed
    // ones 45 %.
    const Rgb fill =
        frame == 0 ? scaled(colour, 0.72) : mix(colour, hex(0xffffff), pressed ? 0.45 : 0.2);
    setColour(cr, fill);
    cairo_fill(cr);
}

void textButton(cairo_t* cr, int frame, double w, const char* text)
{
    consoleGround(cr);
    const Rgb colour =
        frame == 2 ? palette::kAmber : (frame == 1 ? hex(0xffffff) : palette::kIvory);
    // The idle frame shows the legend alone on the console ground; hovered and pressed frames add
    // a backing plate.
    if (frame > 0)
    {
        roundedRect(cr, 0.5, 0.5, w - 1.0, 9.0, 2.0);
        setColour(cr, frame == 2 ? hex(0x0b0b0a) : hex(0x2a2825));
        cairo_fill(cr);
    }
    const TextStyle style{Face::SansBold, 8.0, 1.0, Align::Centre};
    // The pressed legend drops half a pixel.
    drawTextInBox(cr, text, 0.0, frame == 2 ? 0.5 : 0.0, w, 10.0, style, colour);
}
} // namespace

void paintBypass(cairo_t* cr, int frame)
{
    twoStateLegend(cr, frame, 58.0, "BYPASS", palette::kRed);
}

void paintModIndicator(cairo_t* cr, int frame)
{
    twoStateLegend(cr, frame, 56.0, "MOD CC", palette::kGreen);
}

void paintSustainIndicator(cairo_t* cr, int frame)
{
    twoStateLegend(cr, frame, 62.0, "SUST CC", palette::kGreen);
}

void paintCpuMode(cairo_t* cr, int frame)
{
    // Frame 0: LOW CPU lit, BRILLIANT dim; frame 1 the reverse.
    consoleGround(cr);
    // Two 70-pixel windows side by side fill the 140-pixel strip.
    legendWindow(cr, 0.0, 70.0, "LOW CPU", palette::kAmber, frame == 0);
    legendWindow(cr, 70.0, 70.0, "BRILLIANT", palette::kAmber, frame == 1);
}

void paintMidiChannel(cairo_t* cr, int frame)
{
    // OFF, channels 1 to 16, OMNI.
    consoleGround(cr);
    roundedRect(cr, 1.0, 1.0, 28.0, 12.0, 2.0);
    setColour(cr, hex(0x0c0704));
    cairo_fill(cr);
    sunkenFrame(cr, 1.0, 1.0, 28.0, 12.0, 2.0, 0.6);
    // The longest text, OMNI or a two-digit channel, fits with its terminator.
    char text[8];
    if (frame == 0)
        std::snprintf(text, sizeof text, "OFF");
    else if (frame == 17)
        std::snprintf(text, sizeof text, "OMNI");
    else
        std::snprintf(text, sizeof text, "%d", frame);
    // OMNI, the only four-letter text, is set a size smaller.
    const TextStyle style{Face::MonoBold, frame == 17 ? 7.5 : 8.5, 0.0, Align::Centre};
    // OFF is shown in amber mixed 35 % towards black, so it reads as inactive.
    const Rgb colour = frame == 0 ? mix(palette::kAmber, hex(0x000000), 0.35) : palette::kAmber;
    drawTextInBox(cr, text, 1.0, 1.0, 28.0, 12.0, style, colour);
}

void paintRocker(cairo_t* cr, int frame)
{
    // 0 idle, 1 hover left, 2 hover right, 3 left held, 4 right held.
    consoleGround(cr);
    // Both values encode a side: −1 left, 1 right, 0 none. The loop below visits side −1, then 1,
    // and compares against it.
    const int hover = frame == 1 ? -1 : (frame == 2 ? 1 : 0);
    const int held = frame == 3 ? -1 : (frame == 4 ? 1 : 0);
    roundedRect(cr, 0.5, 0.5, 30.0, 13.0, 3.0);
    cairo_pattern_t* body = cairo_pattern_create_linear(0.0, 0.0, 0.0, 14.0);
    cairo_pattern_add_color_stop_rgb(body, 0.0, 0.27, 0.26, 0.25);
    cairo_pattern_add_color_stop_rgb(body, 1.0, 0.11, 0.11, 0.10);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    for (int side = -1; side <= 1; side += 2)
    {
        // The halves are 13.5 pixels wide, the left one from 1.5 to 15 and the right one from 16
        // to 29.5, leaving the 1-pixel gap the divider fills.
        const double x0 = side < 0 ? 1.5 : 16.0;
        if (held == side)
        {
            roundedRect(cr, x0, 1.5, 13.5, 11.0, 2.0);
            setColour(cr, hex(0x080808));
            cairo_fill(cr);
        }
        else if (hover == side)
        {
            roundedRect(cr, x0, 1.5, 13.5, 11.0, 2.0);
            cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.12);
            cairo_fill(cr);
        }
        // A held half's arrow also moves 0.5 pixel down and right.
        const double cx = x0 + 6.75 + (held == side ? 0.5 : 0.0);
        // side > 0 makes the right half point right and the left half point left.
        triangle(cr, cx, 7.0 + (held == side ? 0.5 : 0.0), 6.5, side > 0);
        const Rgb colour =
            held == side ? palette::kAmber : (hover == side ? hex(0xffffff) : hex(0xb9b3a6));
        setColour(cr, colour);
        cairo_fill(cr);
    }
    // Drawn last, over the body gradient between the two halves.
    cairo_rectangle(cr, 15.0, 2.0, 1.0, 10.0);
    setColour(cr, hex(0x000000), 0.7);
    cairo_fill(cr);
}

void paintStoreArrow(cairo_t* cr, int frame)
{
    arrowButton(cr, frame, hex(0xd9392b));
}

void paintRecallArrow(cairo_t* cr, int frame)
{
    arrowButton(cr, frame, hex(0x3dbb4c));
}

void paintBankLabel(cairo_t* cr, int frame)
{
    textButton(cr, frame, 37.0, "BANK");
}

void paintPresetLabel(cairo_t* cr, int frame)
{
    textButton(cr, frame, 47.0, "PRESET");
}

void paintManualButton(cairo_t* cr, int frame)
{
    consoleGround(cr);
    const bool pressed = frame == 2;
    // A circle of radius 6 centred at (8, 7) in the 16 by 14 frame.
    cairo_arc(cr, 8.0, 7.0, 6.0, 0.0, 2.0 * kPi);
    setColour(cr, pressed ? hex(0x0b0b0a) : (frame == 1 ? hex(0x3a3733) : hex(0x262421)));
    // fill_preserve keeps the circle path so the outline below strokes the same shape.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.0);
    setColour(cr, frame == 0 ? palette::kDimText : palette::kIvory, 0.9);
    cairo_stroke(cr);
    const TextStyle style{Face::SansBold, 9.0, 0.0, Align::Centre};
    const Rgb colour = pressed ? palette::kAmber : (frame == 1 ? hex(0xffffff) : palette::kIvory);
    // The question mark drops half a pixel when pressed.
    drawTextInBox(cr, "?", 1.5, pressed ? 1.5 : 1.0, 13.0, 12.0, style, colour);
}
