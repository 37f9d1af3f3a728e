// The toolkit owns no pictures: as the editor does, this program hands it
// the editor's artwork before any test makes a bitmap from a number.
#include "resources/EditorArtwork.h"

#include <gtest/gtest.h>

namespace
{

class ArtworkEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override { setEmbeddedPngs(kEditorArtwork); }
};

const ::testing::Environment* const kArtwork =
    ::testing::AddGlobalTestEnvironment(new ArtworkEnvironment);

} // namespace
