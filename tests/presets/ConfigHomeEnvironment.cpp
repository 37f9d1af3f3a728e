// Every instance reads its stored defaults at start-up and writes its file
// locations when destroyed, so no test of this executable may run against
// the user's real configuration: all of them get a private one.
#include "tests/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class ConfigHomeEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        folder_ = std::make_unique<testfs::TempFolder>();
        config_ = std::make_unique<testfs::ScopedEnv>("XDG_CONFIG_HOME", folder_->path().string());
    }
    void TearDown() override
    {
        config_.reset();
        folder_.reset();
    }

  private:
    std::unique_ptr<testfs::TempFolder> folder_;
    std::unique_ptr<testfs::ScopedEnv> config_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ConfigHomeEnvironment);

} // namespace
