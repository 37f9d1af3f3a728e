#pragma once

// Drawing helpers shared by every picture of the generator: colours, text in
// the DejaVu faces, the brushed-metal and wood textures, bevels and lamps.
// Everything is deterministic: textures come from a fixed-seed generator.

#include <cairo.h>

#include <cstdint>

// Draws one frame of a strip with its top-left corner at the origin.
using PaintFrame = void (*)(cairo_t* cr, int frame);

struct Rgb
{
    double r;
    double g;
    double b;
};

// 0xRRGGBB to a colour.
constexpr Rgb hex(std::uint32_t rgb)
{
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

// Mix of two colours: t = 0 gives a, t = 1 gives b.
Rgb mix(Rgb a, Rgb b, double t);
Rgb scaled(Rgb c, double factor);

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

enum class Face
{
    Sans,
    SansBold,
    SerifBold,
    MonoBold,
};

enum class Align
{
    Left,
    Centre,
    Right,
};

struct TextStyle
{
    Face face = Face::SansBold;
    double sizePx = 8.0;
    double trackingPx = 0.0; // extra space after each letter
    Align align = Align::Centre;
};

// Width of text as drawText would set it.
double textWidth(cairo_t* cr, const char* text, const TextStyle& style);
// Draws text with its baseline at y; x is the left, centre or right end.
void drawText(cairo_t* cr, const char* text, double x, double y, const TextStyle& style, Rgb colour,
              double alpha = 1.0);
// Text cut into metal: a light edge one pixel below a dark fill.
void engraveText(cairo_t* cr, const char* text, double x, double y, const TextStyle& style,
                 Rgb fill, Rgb edge);
// Text centred in a box, vertically by its capital height.
void drawTextInBox(cairo_t* cr, const char* text, double x, double y, double w, double h,
                   const TextStyle& style, Rgb colour, double alpha = 1.0);

// Textures painted into the given rectangle of cr (seeded, so repeatable).
void paintBrushedMetal(cairo_t* cr, int x, int y, int w, int h, Rgb base, std::uint64_t seed);
void paintWood(cairo_t* cr, int x, int y, int w, int h, bool grainAcross, std::uint64_t seed);

// A rectangle sunk into the surface: dark upper-left edge, light lower-right.
void sunkenFrame(cairo_t* cr, double x, double y, double w, double h, double radius, double depth);
// A screw head with a slot at the given angle (radians).
void screw(cairo_t* cr, double cx, double cy, double radius, double slotAngle);
// A round lamp; lit lamps glow beyond their rim.
void lamp(cairo_t* cr, double cx, double cy, double radius, Rgb colour, bool lit);
