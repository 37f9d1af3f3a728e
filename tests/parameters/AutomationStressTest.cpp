#include "parameters/ParameterMapping.h"
#include "parameters/ParameterText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <thread>

using namespace param;

namespace
{

// A host that may be called from the control and the audio thread at once:
// it only counts, and runs setParameterAutomated through the door again.
class CountingHost : public ParameterHost
{
  public:
    void automate(int index, float value) override
    {
        automated.fetch_add(1, std::memory_order_relaxed);
        mapping->setParameter(index, value);
    }
    bool isLoadingPreset() const override { return false; }
    void storeInCurrentPreset(int, float) override {}
    void storeInAllPresets(int, float) override {}
    void notifyEditor(int, float) override { notified.fetch_add(1, std::memory_order_relaxed); }

    ParameterMapping* mapping = nullptr;
    std::atomic<long> automated{0}, notified{0};
};

// The engine reaches the door through its EngineHost side, so its update
// items (Setup, full reset) write parameters from the audio thread, as in
// the effect.
struct Rig
{
    Rig() { host.mapping = &mapping; }

    CountingHost host;
    RotaryEngine engine{&mapping};
    ParameterMapping mapping{host, &engine};
};

} // namespace

// Automation on one thread while another processes audio: nothing may
// crash, no sample may stop being finite, no value may leave 0..1. The
// sharing itself is checked by running this under ThreadSanitizer:
//   cmake -S . -B build-tsan -DZYL_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS=-fsanitize=thread
//         -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread   (one command)
//   cmake --build build-tsan --target test_parameters
//   build-tsan/tests/test_parameters --gtest_filter='AutomationStress.*'
TEST(AutomationStress, RandomAutomationWhileProcessingStaysFinite)
{
    Rig rig;
    RotaryEngine& engine = rig.engine;
    ParameterMapping& mapping = rig.mapping;
    mapping.applyInitialValues();
    engine.initialise();

    std::atomic<bool> stop{false};
    std::atomic<long> badSamples{0}, blocks{0};
    std::thread audio(
        [&]
        {
            std::minstd_rand noise(7);
            std::uniform_real_distribution<double> sample(-1.0, 1.0);
            while (!stop.load(std::memory_order_relaxed))
            {
                engine.beginBlock();
                for (int i = 0; i < 256; ++i)
                {
                    const EngineFrame out = engine.processFrame(sample(noise), sample(noise));
                    if (!std::isfinite(out.left) || !std::isfinite(out.right))
                        badSamples.fetch_add(1, std::memory_order_relaxed);
                }
                engine.endBlock();
                blocks.fetch_add(1, std::memory_order_relaxed);
            }
        });

    std::mt19937 random(11);
    std::uniform_int_distribution<int> index(-3, kNumIndices + 3);
    std::uniform_real_distribution<float> value(-0.2f, 1.2f);
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -1e30f,
                         1e30f,
                         0.0f,
                         1.0f};
    char text[kParameterTextBytes];
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    long changes = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        const int i = index(random);
        const float v = (changes % 17 == 0) ? odd[changes % 6] : value(random);
        mapping.setParameter(i, v);
        parameterDisplay(mapping, i, text);
        parameterLabel(mapping, i, text);
        ++changes;
    }
    stop = true;
    audio.join();

    EXPECT_EQ(badSamples.load(), 0);
    EXPECT_GT(blocks.load(), 0);
    EXPECT_GT(rig.host.automated.load(), 0); // Size and Lever/Stop wrote through the door
    for (int i = 0; i < kNumIndices; ++i)
    {
        const float v = mapping.getParameter(i);
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << i;
    }
    std::printf("%ld parameter changes against %ld blocks of 256 frames\n", changes, blocks.load());
}
