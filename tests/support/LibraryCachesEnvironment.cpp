// cairo and fontconfig keep process-wide caches (font faces, the parsed
// font configuration) for the life of the process, as they do in a host.
// The tests free them at exit, so that LeakSanitizer reports only what our
// own code leaves behind. Linked into every Linux test program
// (zyl_test_library_caches, tests/support/CMakeLists.txt).

#include <cairo/cairo.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace
{
class LibraryCachesEnvironment : public testing::Environment
{
  public:
    void TearDown() override
    {
        cairo_debug_reset_static_data();
        // fontconfig comes in through cairo; it is not linked directly.
        if (auto fini = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "FcFini"))) fini();
    }
};

const testing::Environment* const registered =
    testing::AddGlobalTestEnvironment(new LibraryCachesEnvironment);
} // namespace
