// Fixture: the built plug-in loaded by the test host, as a host would.
#pragma once

#include "vst/host/PluginHost.h"

#include <gtest/gtest.h>

class LoadedPlugin : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(host_.load(ZYL_PLUGIN_PATH)) << host_.error(); }

    PluginHost host_;
};
