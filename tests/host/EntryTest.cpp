/*
 * Checks the library's entry point as a host reaches it: which symbols it exports, when it refuses
 * to create an effect, that each call makes a separate instance, and that host notifications start
 * only once the entry has returned. Each test loads the built library through its own PluginHost
 * and reads the calls that host recorded.
 */
#include "LoadedPlugin.h"

#include <cstdio>
#include <set>
#include <string>

namespace
{

TEST(Entry, ExportsOneFunctionUnderBothNamesAndNothingElse)
{
    PluginHost host;
    ASSERT_TRUE(host.load(ZYL_PLUGIN_PATH)) << host.error();
    ASSERT_NE(host.symbol("VSTPluginMain"), nullptr);
    // Both names must resolve to one address.
    EXPECT_EQ(host.symbol("VSTPluginMain"), host.symbol("main"));

    const std::string command = "nm -D --defined-only '" + std::string(ZYL_PLUGIN_PATH) + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
    {
        char address[64], kind[8], name[400];
        // Lines that do not give three fields are skipped; the third field, the symbol name, is
        // collected.
        if (std::sscanf(line, "%63s %7s %399s", address, kind, name) == 3) names.insert(name);
    }
    // A nonzero status means nm failed, and the collected set would then prove nothing.
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(names, (std::set<std::string>{"VSTPluginMain", "main"}));
}

TEST(Entry, HostOlderThanVst2GetsNoEffect)
{
    PluginHost host;
    // The host answers 0 to the version query, so load must fail after that one call, which comes
    // before any effect exists.
    host.setVersionAnswer(0);
    EXPECT_FALSE(host.load(ZYL_PLUGIN_PATH));
    const std::vector<HostCall> calls = host.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opcode, audioMasterVersion);
    EXPECT_FALSE(calls[0].withEffect);
}

TEST(Entry, MissingHostCallbackGetsNoEffect)
{
    PluginHost host;
    host.setVersionAnswer(0); // load stops after the entry; the library stays open
    host.load(ZYL_PLUGIN_PATH);
    ASSERT_NE(host.entry(), nullptr);
    // Called with no host callback, the entry must return no effect.
    EXPECT_EQ(host.entry()(nullptr), nullptr);
}

TEST(Entry, EachCallCreatesAnIndependentInstance)
{
    PluginHost first;
    PluginHost second;
    ASSERT_TRUE(first.load(ZYL_PLUGIN_PATH)) << first.error();
    ASSERT_TRUE(second.load(ZYL_PLUGIN_PATH)) << second.error();
    EXPECT_NE(first.effect(), second.effect());
    first.setParameter(5, 0.125f);
    second.setParameter(5, 0.875f);
    // Each instance keeps its own value for parameter 5.
    EXPECT_EQ(first.getParameter(5), 0.125f);
    EXPECT_EQ(second.getParameter(5), 0.875f);
}

TEST(Entry, NotificationsWaitUntilTheHostHasTheEffect)
{
    PluginHost host;
    ASSERT_TRUE(host.load(ZYL_PLUGIN_PATH)) << host.error();
    // Calls flagged as made during the entry must not include any of these four notification
    // opcodes.
    for (const HostCall& call : host.calls())
        if (call.duringEntry)
        {
            EXPECT_TRUE(call.opcode != audioMasterAutomate &&
                        call.opcode != audioMasterUpdateDisplay &&
                        call.opcode != audioMasterBeginEdit && call.opcode != audioMasterEndEdit)
                << "opcode " << call.opcode << " sent before the entry returned";
        }

    // Once the host has the record, a preset selection (here: loading our
    // own chunk back) reaches it as 42, 43(0), 44(0).
    const std::vector<std::uint8_t> chunk = host.getChunk();
    ASSERT_FALSE(chunk.empty());
    host.clearCalls();
    host.setChunk(chunk);
    std::vector<VstInt32> notifications;
    for (const HostCall& call : host.calls())
        if (call.opcode == audioMasterUpdateDisplay || call.opcode == audioMasterBeginEdit ||
            call.opcode == audioMasterEndEdit)
        {
            // Each notification names parameter 0 and comes with the effect.
            EXPECT_EQ(call.index, 0);
            EXPECT_TRUE(call.withEffect);
            notifications.push_back(call.opcode);
        }
    EXPECT_EQ(notifications, (std::vector<VstInt32>{audioMasterUpdateDisplay, audioMasterBeginEdit,
                                                    audioMasterEndEdit}));
}

} // namespace
