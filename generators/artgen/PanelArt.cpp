// The two full pictures: the editor's panel (window coordinates) and the
// about card. Control positions here are those the editor places its
// controls at; every control's strip is opaque and covers its rectangle.

#include "Painters.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr double kPi = std::numbers::pi;
// The panel picture's size in pixels; the wood, the edge line and the console band all span these,
// and the console's bottom edge at 570 is kHeight.
constexpr int kWidth = 401;
constexpr int kHeight = 570;

// left is the x of a knob's 44 x 44 strip frame, and the label is centred on left + 22, the knob's
// middle.
struct Knob
{
    int left;
    const char* label;
};

// A dark section of the panel: a coloured title bar, knob labels above the
// knobs and a display window under them.
struct Section
{
    // Corners in panel coordinates, not a width and height: (x0, y0) upper left, (x1, y1) lower
    // right, as darkField and displayWindow expect.
    double x0, y0, x1, y1;
    const char* title;
    Rgb colour;
    bool darkTitle; // dark letters on a light bar
    // Top of the knob strips; labels sit with their baseline 2.5 pixels above it, and the window
    // begins 4 pixels below the 44-pixel knobs.
    int knobTop;
    std::vector<Knob> knobs;
    double windowBottom; // the display window runs from knobTop + 48 to here
};

// Title bar colours; the yellow one is light, which is why its section sets darkTitle.
const Rgb kRedGroup = hex(0x9e3227);
const Rgb kBlueGroup = hex(0x2d5a8e);
const Rgb kGreenGroup = hex(0x3b7a48);
const Rgb kYellowGroup = hex(0xd0a431);

// Builds all eleven sections: three per rotor row, the drum row a copy of the horn row shifted
// down 392 pixels, then five single sections between the rows. For row 1, y0 = 31 + 392 = 423,
// knobTop = 445 and the window runs 493 to 506, inside the drum plate (422 to 527).
std::vector<Section> sections()
{
    std::vector<Section> list;
    for (int row = 0; row < 2; ++row) // horn, then drum 392 pixels lower
    {
        const double dy = row * 392.0;
        // An int because knobTop is; the same 392 shift as dy.
        const int top = 53 + row * 392;
        list.push_back({13,
                        31 + dy,
                        116,
                        118 + dy,
                        "SPEED",
                        kRedGroup,
                        false,
                        top,
                        {{20, "SLOW"}, {65, "FAST"}},
                        114 + dy});
        list.push_back({128,
                        31 + dy,
                        230,
                        118 + dy,
                        "INERTIA",
                        kRedGroup,
                        false,
                        top,
                        {{134, "ACC"}, {179, "DEC"}},
                        114 + dy});
        list.push_back({241,
                        31 + dy,
                        389,
                        118 + dy,
                        "MIC",
                        kBlueGroup,
                        false,
                        top,
                        {{248, "DIST"}, {293, "CUT-OFF"}, {338, "GAIN"}},
                        114 + dy});
    }
    // Window from 202 + 48 = 250 down to 263, as in EQUALIZER; SETUP's window runs further, to
    // 274.
    list.push_back({9, 181, 67, 279, "MECH", kRedGroup, false, 202, {{16, "NOISE"}}, 263});
    list.push_back({69,
                    181,
                    259,
                    279,
                    "EQUALIZER",
                    kGreenGroup,
                    false,
                    202,
                    {{74, "BOTTOM"}, {119, "LoMID"}, {164, "PRESENCE"}, {209, "TOP"}},
                    263});
    list.push_back({262, 181, 320, 279, "SETUP", kBlueGroup, false, 202, {{269, "MICS"}}, 274});
    list.push_back({13,
                    283,
                    161,
                    369,
                    "AMPLIFIER",
                    kYellowGroup,
                    true,
                    303,
                    {{20, "INPUT"}, {65, "TYPE"}, {110, "DRIVE"}},
                    364});
    list.push_back({171,
                    283,
                    320,
                    369,
                    "AMBIENCE",
                    kBlueGroup,
                    false,
                    303,
                    {{178, "SIZE"}, {222, "COLOR"}, {268, "AMOUNT"}},
                    364});
    return list;
}

// Paints a strip's frame with its top-left corner at (x, y).
void place(cairo_t* cr, PaintFrame paint, int frame, double x, double y, double w, double h)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    paint(cr, frame);
    cairo_restore(cr);
}

void darkField(cairo_t* cr, double x0, double y0, double x1, double y1)
{
    // Near-black rounded fill, then a one-pixel sunken rim on top of it.
    roundedRect(cr, x0, y0, x1 - x0, y1 - y0, 4.0);
    setColour(cr, palette::kField);
    cairo_fill(cr);
    sunkenFrame(cr, x0, y0, x1 - x0, y1 - y0, 4.0, 1.0);
}

void displayWindow(cairo_t* cr, double x0, double y0, double x1, double y1)
{
    roundedRect(cr, x0, y0, x1 - x0, y1 - y0, 2.0);
    setColour(cr, hex(0x060606));
    cairo_fill(cr);
    // A shallower rim (0.7) and smaller radius than darkField's, so windows read as recessed
    // within the section.
    sunkenFrame(cr, x0, y0, x1 - x0, y1 - y0, 2.0, 0.7);
}

void paintSection(cairo_t* cr, const Section& s)
{
    darkField(cr, s.x0, s.y0, s.x1, s.y1);
    // Title bar with rounded upper corners.
    cairo_save(cr);
    // Clipping to the section's rounded outline makes the square 11-pixel bar follow its upper
    // corners; restore removes the clip before the title is drawn.
    roundedRect(cr, s.x0, s.y0, s.x1 - s.x0, s.y1 - s.y0, 4.0);
    cairo_clip(cr);
    // Vertical gradient over the bar's 11 pixels: 18 % towards white at the top, 82 % of the group
    // colour at the bottom.
    cairo_pattern_t* bar = cairo_pattern_create_linear(0.0, s.y0, 0.0, s.y0 + 11.0);
    const Rgb top = mix(s.colour, hex(0xffffff), 0.18);
    const Rgb bottom = scaled(s.colour, 0.82);
    cairo_pattern_add_color_stop_rgb(bar, 0.0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(bar, 1.0, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, s.x0, s.y0, s.x1 - s.x0, 11.0);
    cairo_set_source(cr, bar);
    cairo_fill(cr);
    cairo_pattern_destroy(bar);
    cairo_restore(cr);
    const TextStyle titleStyle{Face::SansBold, 7.5, 1.6, Align::Centre};
    drawTextInBox(cr, s.title, s.x0, s.y0, s.x1 - s.x0, 11.0, titleStyle,
                  s.darkTitle ? hex(0x1b1a17) : hex(0xffffff));

    const TextStyle labelStyle{Face::SansBold, 6.5, 0.5, Align::Centre};
    for (const Knob& k : s.knobs)
        drawText(cr, k.label, k.left + 22.0, s.knobTop - 2.5, labelStyle, palette::kIvory);
    // The window is inset 2 pixels from each side of the section.
    const double windowTop = s.knobTop + 48.0;
    displayWindow(cr, s.x0 + 2.0, windowTop, s.x1 - 2.0, s.windowBottom);
    // Each knob strip's frame 50 is placed at (left, knobTop), above its label.
    for (const Knob& k : s.knobs)
        place(cr, paintKnob, 50, k.left, s.knobTop, 44, 44);
}

void woodHeader(cairo_t* cr, double y, const char* title)
{
    // The marker groove is 298 x 12 at x 91, 12 pixels below the header top.
    const TextStyle style{Face::SerifBold, 14.0, 2.5, Align::Centre};
    // The title is drawn twice: a translucent dark copy one pixel lower acts as a shadow, then the
    // light letters, centred at x 48.
    drawText(cr, title, 48.0, y + 23.0, style, hex(0x140b05), 0.7);
    drawText(cr, title, 48.0, y + 22.0, style, hex(0xe7cf9a));
    // A dark backing 2.5 pixels larger than the 298 x 12 groove on every side; the track is
    // painted over it and the sunken rim over the track.
    roundedRect(cr, 88.5, y + 9.5, 304.0, 18.0, 3.0);
    setColour(cr, hex(0x120a05), 0.65);
    cairo_fill(cr);
    place(cr, paintMarkerTrack, 0, 91, y + 12.0, 298, 12);
    sunkenFrame(cr, 91, y + 12.0, 298, 12, 0.5, 1.0);
}

// Drop shadow, metal, then edge highlight; later drawing of sections and controls lands on this
// plate.
void plate(cairo_t* cr, int x0, int y0, int x1, int y1, std::uint64_t seed)
{
    // Shadow on the wood, then the brushed plate with softened corners.
    roundedRect(cr, x0 + 0.5, y0 + 1.5, x1 - x0, y1 - y0, 3.0);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.5);
    cairo_fill(cr);
    cairo_save(cr);
    // Clipping to the rounded outline gives the rectangular metal texture softened corners.
    roundedRect(cr, x0, y0, x1 - x0, y1 - y0, 3.0);
    cairo_clip(cr);
    paintBrushedMetal(cr, x0, y0, x1 - x0, y1 - y0, palette::kPlate, seed);
    cairo_restore(cr);
    // The outline is inset half a pixel so the one-pixel stroke falls on whole pixels; its
    // gradient runs from light at the top to dark at the bottom, a raised edge.
    roundedRect(cr, x0 + 0.5, y0 + 0.5, x1 - x0 - 1.0, y1 - y0 - 1.0, 3.0);
    cairo_pattern_t* edge = cairo_pattern_create_linear(x0, y0, x0, y1);
    cairo_pattern_add_color_stop_rgba(edge, 0.0, 1, 1, 1, 0.7);
    cairo_pattern_add_color_stop_rgba(edge, 1.0, 0, 0, 0, 0.45);
    cairo_set_source(cr, edge);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_pattern_destroy(edge);
}

void nameplate(cairo_t* cr)
{
    // The about zone (12, 156 to 187, 178) lies on the product name.
    roundedRect(cr, 10.0, 148.0, 180.0, 31.0, 3.0);
    // Vertical gradient over the plate's 31 pixels, lighter at the top like glass catching light.
    cairo_pattern_t* glass = cairo_pattern_create_linear(0.0, 148.0, 0.0, 179.0);
    cairo_pattern_add_color_stop_rgb(glass, 0.0, 0.16, 0.16, 0.17);
    cairo_pattern_add_color_stop_rgb(glass, 0.5, 0.05, 0.05, 0.06);
    cairo_pattern_add_color_stop_rgb(glass, 1.0, 0.02, 0.02, 0.02);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    cairo_pattern_destroy(glass);
    sunkenFrame(cr, 10.0, 148.0, 180.0, 31.0, 3.0, 1.0);
    // Screws sit 7 pixels inside each end of the 180-pixel plate, with different slot angles.
    screw(cr, 17.0, 163.5, 2.6, 0.6);
    screw(cr, 183.0, 163.5, 2.6, 2.1);
    const TextStyle title{Face::SerifBold, 17.0, 2.2, Align::Centre};
    // Centred at x 100, the middle of the plate from 10 to 190.
    drawText(cr, "ZYL TORVEL", 100.0, 171.5, title, hex(0xe7cf9a));
    const TextStyle sub{Face::SansBold, 8.0, 1.8, Align::Left};
    // Left-aligned at x 198, just right of the nameplate, cut into the metal.
    engraveText(cr, "ROTARY SPEAKER", 198.0, 160.0, sub, palette::kEngrave, hex(0xf4f4f2));
    const TextStyle maker{Face::Sans, 7.5, 1.0, Align::Left};
    engraveText(cr, "by Zyl-sonics", 198.0, 173.0, maker, palette::kEngrave, hex(0xf4f4f2));
}

void leverColumn(cairo_t* cr)
{
    // Field from (324, 146) to (391, 389) holding the lever strip above the two buttons.
    darkField(cr, 324.0, 146.0, 391.0, 389.0);
    place(cr, paintLever, 64, 330, 149, 55, 186);
    const TextStyle style{Face::SansBold, 6.5, 0.6, Align::Centre};
    // Labels centred over the speed button (330 to 357) and the stop button (359 to 385).
    drawText(cr, "SPEED", 343.5, 344.0, style, palette::kIvory);
    drawText(cr, "STOP", 372.0, 344.0, style, palette::kIvory);
    place(cr, paintSpeedButton, 0, 330, 348, 27, 36);
    place(cr, paintStopButton, 0, 359, 347, 26, 36);
}

void console(cairo_t* cr)
{
    // Band from 532 to the bottom edge, 38 pixels: a lighter top tenth fading into the flat
    // console colour.
    cairo_pattern_t* ground = cairo_pattern_create_linear(0.0, 532.0, 0.0, 570.0);
    cairo_pattern_add_color_stop_rgb(ground, 0.0, 0.12, 0.115, 0.11);
    cairo_pattern_add_color_stop_rgb(ground, 0.1, palette::kConsole.r, palette::kConsole.g,
                                     palette::kConsole.b);
    cairo_pattern_add_color_stop_rgb(ground, 1.0, palette::kConsole.r, palette::kConsole.g,
                                     palette::kConsole.b);
    cairo_rectangle(cr, 0, 532, kWidth, 38);
    cairo_set_source(cr, ground);
    cairo_fill(cr);
    cairo_pattern_destroy(ground);
    // A dark line at 551 and a faint light one at 552 form the groove between the upper row (536
    // to 550) and the preset bar (554 to 568).
    cairo_rectangle(cr, 0, 551, kWidth, 1);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.8);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 552, kWidth, 1);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.06);
    cairo_fill(cr);

    // Upper row: MIDI channel, its rocker, the lamps and the two switches.
    place(cr, paintMidiChannel, 0, 6, 536, 30, 14);
    place(cr, paintRocker, 0, 38, 536, 31, 14);
    place(cr, paintSustainIndicator, 0, 68, 536, 62, 14);
    place(cr, paintModIndicator, 0, 129, 536, 56, 14);
    place(cr, paintCpuMode, 0, 195, 536, 140, 14);
    place(cr, paintBypass, 0, 340, 536, 58, 14);

    // Preset bar: BANK and PRESET with their arrows, the name field and its
    // menu, the preset rocker, the A and B memories and the manual.
    place(cr, paintStoreArrow, 0, 4, 554, 12, 14);
    place(cr, paintBankLabel, 0, 16, 556, 37, 10);
    place(cr, paintRecallArrow, 0, 54, 554, 12, 14);
    place(cr, paintStoreArrow, 0, 69, 554, 12, 14);
    place(cr, paintPresetLabel, 0, 81, 556, 47, 10);
    place(cr, paintRecallArrow, 0, 128, 554, 12, 14);
    // Light name field from x 146 to 262.
    roundedRect(cr, 146.0, 554.0, 116.0, 14.0, 1.5);
    setColour(cr, hex(0xeee9dc));
    cairo_fill(cr);
    sunkenFrame(cr, 146.0, 554.0, 116.0, 14.0, 1.5, 1.0);
    // The menu button right of the name field, carrying a downward triangle 7 pixels wide and 5
    // high centred at x 269, the button's middle.
    roundedRect(cr, 263.0, 554.0, 12.0, 14.0, 1.5);
    setColour(cr, hex(0x2a2825));
    cairo_fill(cr);
    cairo_move_to(cr, 265.5, 559.0);
    cairo_line_to(cr, 272.5, 559.0);
    cairo_line_to(cr, 269.0, 564.0);
    cairo_close_path(cr);
    setColour(cr, palette::kIvory);
    cairo_fill(cr);
    place(cr, paintRocker, 0, 278, 554, 31, 14);
    const TextStyle memo{Face::SansBold, 9.0, 0.0, Align::Centre};
    place(cr, paintStoreArrow, 0, 311, 554, 12, 14);
    // Each memory letter is centred in the 10-pixel gap between its store arrow and recall arrow,
    // e.g. A between 323 and 333.
    drawTextInBox(cr, "A", 323.0, 554.0, 10.0, 14.0, memo, palette::kIvory);
    place(cr, paintRecallArrow, 0, 333, 554, 12, 14);
    place(cr, paintStoreArrow, 0, 349, 554, 12, 14);
    drawTextInBox(cr, "B", 361.0, 554.0, 10.0, 14.0, memo, palette::kIvory);
    place(cr, paintRecallArrow, 0, 371, 554, 12, 14);
    place(cr, paintManualButton, 0, 384, 554, 16, 14);
}

// A front view of a rotary cabinet for the about card.
void cabinetDrawing(cairo_t* cr, double cx, double top)
{
    // A 150 x 210 cabinet centred on cx; for cx 200 its left edge is 125.
    const double w = 150.0;
    const double h = 210.0;
    const double x = cx - w / 2.0;
    // Shadow offset 4 right and 6 down.
    roundedRect(cr, x + 4.0, top + 6.0, w, h, 6.0);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.5);
    cairo_fill(cr);
    cairo_save(cr);
    roundedRect(cr, x, top, w, h, 6.0);
    cairo_clip(cr);
    // The wood grain runs across here; the casts truncate to whole pixels.
    paintWood(cr, static_cast<int>(x), static_cast<int>(top), static_cast<int>(w),
              static_cast<int>(h), true, 77);
    cairo_restore(cr);
    // Louvres: the horn chamber above, the drum chamber below.
    for (int chamber = 0; chamber < 2; ++chamber)
    {
        // Horn chamber from top + 18 to top + 88, drum chamber from top + 118 to top + 190,
        // leaving the gap at top + 95 for the badge.
        const double y0 = top + (chamber == 0 ? 18.0 : 118.0);
        const double hh = chamber == 0 ? 70.0 : 72.0;
        roundedRect(cr, x + 14.0, y0, w - 28.0, hh, 3.0);
        setColour(cr, hex(0x0d0906));
        cairo_fill(cr);
        // Slats every 7 pixels while ly < y0 + hh - 3: the horn chamber gets 9 (offsets 5 to 61)
        // and the drum chamber 10 (offsets 5 to 68).
        for (double ly = y0 + 5.0; ly < y0 + hh - 3.0; ly += 7.0)
        {
            roundedRect(cr, x + 16.0, ly, w - 32.0, 3.2, 1.5);
            cairo_pattern_t* slat = cairo_pattern_create_linear(0.0, ly, 0.0, ly + 3.2);
            cairo_pattern_add_color_stop_rgb(slat, 0.0, 0.42, 0.27, 0.16);
            cairo_pattern_add_color_stop_rgb(slat, 1.0, 0.20, 0.12, 0.07);
            cairo_set_source(cr, slat);
            cairo_fill(cr);
            cairo_pattern_destroy(slat);
        }
    }
    // Badge between the chambers.
    roundedRect(cr, cx - 26.0, top + 95.0, 52.0, 16.0, 2.0);
    setColour(cr, hex(0xd9c08a));
    cairo_fill(cr);
    const TextStyle badge{Face::SerifBold, 8.0, 1.2, Align::Centre};
    drawTextInBox(cr, "ZYL", cx - 26.0, top + 95.0, 52.0, 16.0, badge, hex(0x2a1a0c));
    // Base and castors.
    cairo_rectangle(cr, x + 6.0, top + h, w - 12.0, 8.0);
    setColour(cr, hex(0x1a0f08));
    cairo_fill(cr);
    for (int i = 0; i < 2; ++i)
    {
        // i * (w - 36) puts the castors 18 pixels inside each end: x + 18 and x + 132.
        cairo_arc(cr, x + 18.0 + i * (w - 36.0), top + h + 12.0, 4.0, 0.0, 2.0 * kPi);
        setColour(cr, hex(0x3a3a3a));
        cairo_fill(cr);
    }
}

// An orbit around the cabinet showing a rotor turning: the far half is drawn
// before the cabinet, the near half with its arrow head after it.
void orbit(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb colour, bool nearHalf)
{
    cairo_save(cr);
    // Scaling turns the unit arc into an rx x ry ellipse; restoring before the stroke keeps the
    // line width from being stretched by that scale.
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // With y pointing down, angles 0 to pi cover the lower, near half; it is trimmed by 0.12 pi at
    // each end. pi to 2 pi is the upper, far half.
    if (nearHalf)
        cairo_arc(cr, 0.0, 0.0, 1.0, kPi * 0.12, kPi * 0.88);
    else
        cairo_arc(cr, 0.0, 0.0, 1.0, kPi, 2.0 * kPi);
    cairo_restore(cr);
    cairo_set_line_width(cr, nearHalf ? 2.2 : 1.4);
    setColour(cr, colour, nearHalf ? 0.9 : 0.35);
    cairo_stroke(cr);
    if (!nearHalf) return;
    // Arrow head at the left end, pointing along the orbit (leftwards, up).
    const double a = kPi * 0.88;
    const double x = cx + rx * std::cos(a);
    const double y = cy + ry * std::sin(a);
    const double tx = -rx * std::sin(a);
    const double ty = ry * std::cos(a);
    const double len = std::hypot(tx, ty);
    const double ux = tx / len;
    const double uy = ty / len;
    // Tip 7 pixels ahead along the unit tangent; the two base corners lie 4 pixels either side of
    // it along the perpendicular (-uy, ux).
    cairo_move_to(cr, x + ux * 7.0, y + uy * 7.0);
    cairo_line_to(cr, x - uy * 4.0, y + ux * 4.0);
    cairo_line_to(cr, x + uy * 4.0, y - ux * 4.0);
    cairo_close_path(cr);
    setColour(cr, colour, 0.9);
    cairo_fill(cr);
}
} // namespace

// The frame index is ignored. Order matters: wood first, plates over it, headers in the wood gaps,
// then sections, nameplate and lever column on the plates, and the console band over the wood at
// the bottom.
void paintBackground(cairo_t* cr, int)
{
    paintWood(cr, 0, 0, kWidth, kHeight, false, 11);
    // The cabinet's edge: a little darker towards the outside.
    cairo_rectangle(cr, 0.5, 0.5, kWidth - 1.0, kHeight - 1.0);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.6);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    plate(cr, 5, 30, 396, 390, 21);
    plate(cr, 5, 422, 396, 527, 22);
    // The horn groove lands at 12 to 24, above the horn plate at 30; the drum groove at 404 to 416
    // lies between the plates (390 and 422).
    woodHeader(cr, 0.0, "HORN");
    woodHeader(cr, 392.0, "DRUM");

    for (const Section& s : sections())
        paintSection(cr, s);
    nameplate(cr);
    leverColumn(cr);
    const TextStyle maker{Face::SansBold, 6.5, 1.5, Align::Right};
    // Right-aligned to end at x 388, near the drum plate's lower right corner.
    engraveText(cr, "ZYL-SONICS", 388.0, 521.0, maker, palette::kEngrave, hex(0xf4f4f2));
    console(cr);
}

// The frame index is ignored; the card is 400 x 533.
void paintAbout(cairo_t* cr, int)
{
    const double w = 400.0;
    const double h = 533.0;
    paintWood(cr, 0, 0, 400, 533, false, 5);
    roundedRect(cr, 10.0, 10.0, w - 20.0, h - 20.0, 6.0);
    // Radial gradient lighter around (200, 170), behind the title, darkening towards the edges.
    cairo_pattern_t* card = cairo_pattern_create_radial(200.0, 170.0, 20.0, 200.0, 260.0, 340.0);
    cairo_pattern_add_color_stop_rgb(card, 0.0, 0.15, 0.15, 0.16);
    cairo_pattern_add_color_stop_rgb(card, 1.0, 0.035, 0.035, 0.04);
    cairo_set_source(cr, card);
    cairo_fill(cr);
    cairo_pattern_destroy(card);
    sunkenFrame(cr, 10.0, 10.0, w - 20.0, h - 20.0, 6.0, 1.0);

    const Rgb brass = hex(0xe7cf9a);
    const Rgb grey = hex(0xa09f9d); // the colour the version is printed in
    const TextStyle overline{Face::SansBold, 9.0, 3.0, Align::Centre};
    drawText(cr, "ZYL-SONICS PRESENTS", 200.0, 60.0, overline, grey);
    cairo_rectangle(cr, 120.0, 74.0, 160.0, 1.0);
    setColour(cr, brass, 0.5);
    cairo_fill(cr);
    const TextStyle title{Face::SerifBold, 40.0, 4.0, Align::Centre};
    // A translucent black copy 2 pixels lower gives the title its shadow.
    drawText(cr, "ZYL TORVEL", 200.0, 162.0, title, hex(0x000000), 0.6);
    drawText(cr, "ZYL TORVEL", 200.0, 160.0, title, brass);
    // The version is printed by the editor at (258, 181), 80 x 15 pixels:
    // the subtitle ends well before it and that box stays plain.
    const TextStyle subtitle{Face::Sans, 10.0, 0.6, Align::Right};
    drawText(cr, "Rotary speaker cabinet", 250.0, 191.0, subtitle, hex(0xd0ccc2));

    // Far halves first, then the cabinet over them, then the near halves, so each orbit appears to
    // pass behind and in front. The centres 285 and 386 are the middles of the horn chamber (250
    // to 320) and the drum chamber (350 to 422) for a cabinet top of 232.
    orbit(cr, 200.0, 285.0, 112.0, 24.0, palette::kAmber, false);
    orbit(cr, 200.0, 386.0, 112.0, 24.0, hex(0xff8a3d), false);
    cabinetDrawing(cr, 200.0, 232.0);
    orbit(cr, 200.0, 285.0, 112.0, 24.0, palette::kAmber, true);
    orbit(cr, 200.0, 386.0, 112.0, 24.0, hex(0xff8a3d), true);

    // The two text lines and the credits below are centred on x 200, the card's middle.
    const TextStyle lines{Face::Sans, 9.0, 0.3, Align::Centre};
    drawText(cr, "Horn and drum rotors, amplifier, equalizer and room", 200.0, 466.0, lines,
             hex(0xc9c5bb));
    drawText(cr, "Design and sound modelling: Zyl-sonics", 200.0, 480.0, lines, hex(0xc9c5bb));
    cairo_rectangle(cr, 60.0, 492.0, 280.0, 1.0);
    setColour(cr, brass, 0.35);
    cairo_fill(cr);
    const TextStyle credit{Face::Sans, 7.5, 0.2, Align::Centre};
    drawText(cr, "VST Plug-In Technology by Steinberg Media Technologies GmbH", 200.0, 506.0,
             credit, grey);
    drawText(cr, "VST is a trademark of Steinberg Media Technologies GmbH", 200.0, 517.0, credit,
             grey);
}
