/*
 * Renders the whole art catalogue onto one fixed-width PNG in two passes. The first pass measures
 * each piece's label on a throwaway 1 × 1 context and packs the resulting tiles onto shelves,
 * which fixes every tile's position and the sheet's height. The second pass creates the sheet at
 * that height and draws each tile. A tile is a label line above the piece's frames in a grid, each
 * frame cut from the vertical strip that renderPiece returns by clipping and shifting that strip.
 */
#include "ContactSheet.h"

#include "ArtCatalog.h"
#include "Paint.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kSheetWidth = 1240;
constexpr int kMargin = 12;
constexpr int kLabelHeight = 16;
constexpr int kGap = 2; // between frames

// Geometry of one piece on the sheet: layoutTile fills scale, columns, width and height, and
// writeContactSheet sets x and y afterwards.
struct Tile
{
    const ArtPiece* piece;
    int scale;
    int columns;
    int x;
    int y;
    int width;
    int height;
};

const TextStyle kLabelStyle{Face::SansBold, 10.0, 0.0, Align::Left};

// Both layoutTile and drawTile build the label through this, so the width measured during layout
// is the width of the text that is drawn.
void formatLabel(const ArtPiece& piece, int scale, char* label, std::size_t size)
{
    std::snprintf(label, size, "%d   %d x %d   %d frame%s   %s%s", piece.id, piece.width,
                  piece.height, piece.frames, piece.frames == 1 ? "" : "s", piece.what,
                  scale > 1 ? "   (x2)" : "");
}

Tile layoutTile(cairo_t* measure, const ArtPiece& piece)
{
    const int frameHeight = piece.height / piece.frames;
    // Small bar pieces are shown twice as large to be readable.
    const int scale = frameHeight <= 36 && piece.width <= 300 ? 2 : 1;
    // Example: a 40 × 360 piece of 10 frames has 36-pixel frames, so scale is 2 and cellW is 82;
    // fit is 1216 / 82 = 14, columns is min(10, 14, 26) = 10, rows is 1, and height is 16 + 74 − 2
    // = 88.
    const int cellW = piece.width * scale + kGap;
    // At least one column, even when a single frame is wider than the sheet.
    const int fit = std::max(1, (kSheetWidth - 2 * kMargin) / cellW);
    const int columns = std::min(piece.frames, std::min(fit, 26));
    const int rows = (piece.frames + columns - 1) / columns;
    Tile t{&piece, scale, columns, 0, 0, 0, 0};
    char label[160];
    formatLabel(piece, scale, label, sizeof label);
    const int labelWidth = static_cast<int>(textWidth(measure, label, kLabelStyle)) + 4;
    // The tile is as wide as its frame grid without the trailing gap, or as its label, whichever
    // is wider.
    t.width = std::max(columns * cellW - kGap, labelWidth);
    t.height = kLabelHeight + rows * (frameHeight * scale + kGap) - kGap;
    return t;
}

void checkerboard(cairo_t* cr, double x, double y, double w, double h)
{
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    // Squares are 6 pixels on alternate columns, shifted by one column on odd rows; the clip trims
    // squares that overrun the frame's edge.
    for (int j = 0; j * 6 < h; ++j)
        for (int i = (j % 2); i * 6 < w; i += 2)
            cairo_rectangle(cr, x + i * 6, y + j * 6, 6, 6);
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawTile(cairo_t* cr, const Tile& t)
{
    const ArtPiece& piece = *t.piece;
    char label[160];
    formatLabel(piece, t.scale, label, sizeof label);
    drawText(cr, label, t.x, t.y + 11.0, kLabelStyle, hex(0xffffff));

    // drawTile owns the strip and destroys it after the last frame.
    cairo_surface_t* strip = renderPiece(piece);
    const int frameHeight = piece.height / piece.frames;
    for (int f = 0; f < piece.frames; ++f)
    {
        const int col = f % t.columns;
        const int row = f / t.columns;
        const double x = t.x + col * (piece.width * t.scale + kGap);
        const double y = t.y + kLabelHeight + row * (frameHeight * t.scale + kGap);
        checkerboard(cr, x, y, piece.width * t.scale, frameHeight * t.scale);
        cairo_save(cr);
        cairo_rectangle(cr, x, y, piece.width * t.scale, frameHeight * t.scale);
        cairo_clip(cr);
        // Translating before scaling keeps the frame's corner at (x, y) while the source offset
        // stays in unscaled strip pixels: shifting up by f × frameHeight puts frame f at the top
        // of the clip.
        cairo_translate(cr, x, y);
        cairo_scale(cr, t.scale, t.scale);
        cairo_set_source_surface(cr, strip, 0, -f * frameHeight);
        // Nearest filtering keeps pixels sharp and square when scale is 2.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_surface_destroy(strip);
}
} // namespace

bool writeContactSheet(const std::string& path)
{
    // Shelf packing: tiles left to right, a new shelf when a row is full.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    // Measuring text needs a context but no real target, so a 1 × 1 scratch surface serves and is
    // destroyed once layout is done.
    cairo_t* measure = cairo_create(scratch);
    std::vector<Tile> tiles;
    int x = kMargin;
    int y = kMargin;
    int shelf = 0;
    for (const ArtPiece& piece : artCatalog())
    {
        Tile t = layoutTile(measure, piece);
        // A tile starts a new shelf only when it overflows the right margin and is not the first
        // on its shelf, so a tile wider than the sheet sits alone on a shelf instead of leaving an
        // empty one above it.
        if (x > kMargin && x + t.width > kSheetWidth - kMargin)
        {
            x = kMargin;
            y += shelf + kMargin;
            shelf = 0;
        }
        t.x = x;
        t.y = y;
        // Tiles on a shelf are 2 × kMargin apart; shelves are kMargin apart and as tall as their
        // tallest tile.
        x += t.width + 2 * kMargin;
        shelf = std::max(shelf, t.height);
        tiles.push_back(t);
    }
    // The sheet ends kMargin below the last shelf.
    const int height = y + shelf + kMargin;
    cairo_destroy(measure);
    cairo_surface_destroy(scratch);

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSheetWidth, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.19, 0.19, 0.2);
    cairo_paint(cr);
    for (const Tile& t : tiles)
        drawTile(cr, t);
    cairo_destroy(cr);
    // True only when the PNG was written.
    const bool ok = cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return ok;
}
