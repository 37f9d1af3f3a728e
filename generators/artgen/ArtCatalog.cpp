/*
 * Lists every embedded bitmap and renders one on request. renderPiece makes an ARGB surface for
 * the whole strip and calls the piece's painter once per frame. Each time the origin is moved to
 * the top of that frame and drawing is clipped to it, so a painter draws one frame in its own
 * coordinates.
 */
#include "ArtCatalog.h"

#include "resources/ArtworkIds.h"

#include "Painters.h"

#include <array>

namespace
{
// Resource number, width, height (whole strip), frames, painter, contents.
constexpr std::array kPieces = {
    ArtPiece{artwork::kPanel, 401, 570, 1, paintBackground, "panel"},
    ArtPiece{artwork::kAbout, 400, 533, 1, paintAbout, "about picture"},
    ArtPiece{artwork::kKnobStrip, 44, 4444, 101, paintKnob, "knob"},
    ArtPiece{artwork::kStopButton, 26, 72, 2, paintStopButton, "stop button"},
    ArtPiece{artwork::kSpeedButton, 27, 72, 2, paintSpeedButton, "speed button"},
    ArtPiece{artwork::kSpeedLever, 55, 12090, 65, paintLever, "speed lever"},
    ArtPiece{artwork::kHornMarkerGroove, 298, 12, 1, paintMarkerTrack, "horn marker groove"},
    ArtPiece{artwork::kHornMarkerLight, 120, 14, 1, paintHornBand, "horn marker light"},
    ArtPiece{artwork::kDrumMarkerLight, 120, 14, 1, paintDrumBand, "drum marker light"},
    ArtPiece{artwork::kDrumMarkerGroove, 298, 12, 1, paintMarkerTrack, "drum marker groove"},
    ArtPiece{artwork::kBypassButton, 58, 28, 2, paintBypass, "BYPASS"},
    ArtPiece{artwork::kCpuModeButton, 140, 28, 2, paintCpuMode, "LOW CPU / BRILLIANT"},
    ArtPiece{artwork::kModIndicator, 56, 28, 2, paintModIndicator, "MOD CC"},
    ArtPiece{artwork::kSustainIndicator, 62, 28, 2, paintSustainIndicator, "SUST CC"},
    ArtPiece{artwork::kMidiChannel, 30, 252, 18, paintMidiChannel, "MIDI channel"},
    ArtPiece{artwork::kRocker, 31, 70, 5, paintRocker, "rocker"},
    ArtPiece{artwork::kBankLabel, 37, 30, 3, paintBankLabel, "BANK"},
    ArtPiece{artwork::kPresetLabel, 47, 30, 3, paintPresetLabel, "PRESET"},
    ArtPiece{artwork::kRecallA, 12, 42, 3, paintRecallArrow, "recall A"},
    ArtPiece{artwork::kRecallB, 12, 42, 3, paintRecallArrow, "recall B"},
    ArtPiece{artwork::kLoadBank, 12, 42, 3, paintRecallArrow, "load bank"},
    ArtPiece{artwork::kSaveBank, 12, 42, 3, paintStoreArrow, "save bank"},
    ArtPiece{artwork::kStoreA, 12, 42, 3, paintStoreArrow, "store A"},
    ArtPiece{artwork::kStoreB, 12, 42, 3, paintStoreArrow, "store B"},
    ArtPiece{artwork::kLoadPreset, 12, 42, 3, paintRecallArrow, "load preset"},
    ArtPiece{artwork::kSavePreset, 12, 42, 3, paintStoreArrow, "save preset"},
    ArtPiece{artwork::kManual, 16, 42, 3, paintManualButton, "manual"},
};
} // namespace

std::span<const ArtPiece> artCatalog()
{
    // The span views a static array, so it stays valid for the whole program.
    return kPieces;
}

cairo_surface_t* renderPiece(const ArtPiece& piece)
{
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, piece.width, piece.height);
    cairo_t* cr = cairo_create(surface);
    // This is integer division, and the strips are sized as exact multiples: the knob gives 4444 /
    // 101 = 44 and the lever 12090 / 65 = 186 pixels per frame.
    const int frameHeight = piece.height / piece.frames;
    for (int frame = 0; frame < piece.frames; ++frame)
    {
        // Save and restore bracket each frame so its clip and translation do not pile up onto the
        // next frame.
        cairo_save(cr);
        cairo_rectangle(cr, 0, frame * frameHeight, piece.width, frameHeight);
        cairo_clip(cr);
        cairo_translate(cr, 0, frame * frameHeight);
        piece.paint(cr, frame);
        cairo_restore(cr);
    }
    // Only the context is released; the surface goes back to the caller.
    cairo_destroy(cr);
    // Flushes pending drawing so the pixel data can be read directly.
    cairo_surface_flush(surface);
    return surface;
}
