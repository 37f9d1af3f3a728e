/*
 * Lists each generated artwork image with its resource number, strip size, frame count, painter
 * and description, and renders one entry into an ARGB cairo image surface. The image is a vertical
 * strip of equal frames. renderPiece gives each frame its own clipped band and shifts the origin
 * there, so a painter draws every frame from (0, 0) and learns only the frame index. The caller
 * owns the returned surface.
 */
#include "ArtCatalog.h"

#include "Painters.h"

#include <array>

namespace
{
// Resource number, width, height (whole strip), frames, painter, contents.
constexpr std::array kPieces = {
    ArtPiece{4000, 401, 570, 1, paintBackground, "panel"},
    ArtPiece{3999, 400, 533, 1, paintAbout, "about picture"},
    ArtPiece{2002, 44, 4444, 101, paintKnob, "knob"},
    ArtPiece{2003, 26, 72, 2, paintStopButton, "stop button"},
    ArtPiece{2004, 27, 72, 2, paintSpeedButton, "speed button"},
    ArtPiece{2005, 55, 12090, 65, paintLever, "speed lever"},
    ArtPiece{2008, 298, 12, 1, paintMarkerTrack, "horn marker groove"},
    ArtPiece{2009, 120, 14, 1, paintHornBand, "horn marker light"},
    ArtPiece{2010, 120, 14, 1, paintDrumBand, "drum marker light"},
    ArtPiece{2013, 298, 12, 1, paintMarkerTrack, "drum marker groove"},
    ArtPiece{4001, 58, 28, 2, paintBypass, "BYPASS"},
    ArtPiece{4002, 140, 28, 2, paintCpuMode, "LOW CPU / BRILLIANT"},
    ArtPiece{4003, 56, 28, 2, paintModIndicator, "MOD CC"},
    ArtPiece{4004, 62, 28, 2, paintSustainIndicator, "SUST CC"},
    ArtPiece{4005, 30, 252, 18, paintMidiChannel, "MIDI channel"},
    ArtPiece{19997, 31, 70, 5, paintRocker, "rocker"},
    ArtPiece{19990, 37, 30, 3, paintBankLabel, "BANK"},
    ArtPiece{19899, 47, 30, 3, paintPresetLabel, "PRESET"},
    ArtPiece{19991, 12, 42, 3, paintRecallArrow, "recall A"},
    ArtPiece{19992, 12, 42, 3, paintRecallArrow, "recall B"},
    ArtPiece{19993, 12, 42, 3, paintRecallArrow, "load bank"},
    ArtPiece{19994, 12, 42, 3, paintStoreArrow, "save bank"},
    ArtPiece{19995, 12, 42, 3, paintStoreArrow, "store A"},
    ArtPiece{19996, 12, 42, 3, paintStoreArrow, "store B"},
    ArtPiece{19998, 12, 42, 3, paintRecallArrow, "load preset"},
    ArtPiece{19999, 12, 42, 3, paintStoreArrow, "save preset"},
    ArtPiece{989, 16, 42, 3, paintManualButton, "manual"},
};
} // namespace

std::span<const ArtPiece> artCatalog()
{
    // The span views the namespace-scope array, which lives for the whole program, so it never
    // dangles.
    return kPieces;
}

cairo_surface_t* renderPiece(const ArtPiece& piece)
{
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, piece.width, piece.height);
    cairo_t* cr = cairo_create(surface);
    // Integer division: the knob's 4444 / 101 gives 44-pixel frames, the speed lever's 12090 / 65
    // gives 186.
    const int frameHeight = piece.height / piece.frames;
    for (int frame = 0; frame < piece.frames; ++frame)
    {
        // Saving and restoring undoes this frame's clip and translation. Otherwise clips would
        // intersect and offsets add up, leaving later frames blank.
        cairo_save(cr);
        cairo_rectangle(cr, 0, frame * frameHeight, piece.width, frameHeight);
        cairo_clip(cr);
        cairo_translate(cr, 0, frame * frameHeight);
        piece.paint(cr, frame);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    // Cairo requires a flush after drawing before a caller reads or writes the surface's pixel
    // data directly.
    cairo_surface_flush(surface);
    return surface;
}
