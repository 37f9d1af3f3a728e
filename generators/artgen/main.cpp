// Draws every bitmap of the editor with cairo and prepares them for the
// library:
//     zyl_artgen <png-folder> <embedding.cpp>
//         writes <id>.png for every bitmap and a source that embeds them
//     zyl_artgen --contact-sheet <sheet.png>
//         writes one overview picture of all bitmaps, labelled
// No picture is read from anywhere: everything is drawn here, from fixed
// seeds, with the DejaVu fonts, so a build makes the same bytes each time.

#include "ArtCatalog.h"
#include "ContactSheet.h"
#include "EmbedWriter.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{
int writeArtwork(const std::filesystem::path& folder, const std::string& sourcePath)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::vector<EmbeddedFile> files;
    for (const ArtPiece& piece : artCatalog())
    {
        const std::filesystem::path png =
            std::filesystem::absolute(folder / (std::to_string(piece.id) + ".png"));
        cairo_surface_t* surface = renderPiece(piece);
        const cairo_status_t status = cairo_surface_write_to_png(surface, png.c_str());
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS)
        {
            std::fprintf(stderr, "zyl_artgen: cannot write %s: %s\n", png.c_str(),
                         cairo_status_to_string(status));
            return 1;
        }
        files.push_back({piece.id, png.string(), std::filesystem::file_size(png)});
    }
    if (!writeEmbeddingSource(sourcePath, files))
    {
        std::fprintf(stderr, "zyl_artgen: cannot write %s\n", sourcePath.c_str());
        return 1;
    }
    return 0;
}

int run(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--contact-sheet")
    {
        if (writeContactSheet(argv[2])) return 0;
        std::fprintf(stderr, "zyl_artgen: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc == 3) return writeArtwork(argv[1], argv[2]);
    std::fprintf(stderr, "usage: zyl_artgen <png-folder> <embedding.cpp>\n"
                         "       zyl_artgen --contact-sheet <sheet.png>\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    const int status = run(argc, argv);
    // Drop the font caches so that a sanitizer build sees no leak at exit.
    cairo_debug_reset_static_data();
    FcFini();
    return status;
}
