// One audio thread processing while other threads automate every parameter
// at random, the control thread switches presets and moves the whole state
// through the host chunk, and a window thread opens, idles and closes the
// editor in a window of a private X server. Nothing may crash, the audio
// must stay finite and every value inside 0..1. Sharing itself is checked
// by running this test under ThreadSanitizer (docs/RELIABILITY.md).

// gtest first: Xlib defines macros (None, Bool) that its templates use as names.
#include <gtest/gtest.h>

#include "ReliabilitySupport.h"
#include "plugin/RotaryEffect.h"
#include "tests/support/XvfbDisplay.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>

using namespace reliability;

TEST(Threads, AudioKeepsRunningWhileEverythingElseChanges)
{
    // 30 s by default (a tenth under the sanitizers); ZYL_THREAD_SECONDS
    // shortens or lengthens it.
    const double seconds = secondsFrom("ZYL_THREAD_SECONDS", kSanitized ? 3.0 : 30.0);
    RotaryEffect effect(nullptr);
    effect.setParameter(param::kMIDIchl, 1.0f); // every channel
    effect.resume();
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0}, changes{0}, chunks{0};
    std::atomic<bool> nonFinite{false}, outOfRange{false}, chunkRefused{false};
    std::atomic<long> editorOpens{0}, editorIdles{0};

    // The host's window for the editor; without an X server the window
    // thread is left out and the rest still runs.
    testsupport::XvfbDisplay server;
    testsupport::HostParentWindow parent;
    if (!parent.open(server, 0, 0))
        std::printf("threads: no X server (%s), the editor thread is left out\n",
                    server.ok() ? "no connection" : server.problem().c_str());

    std::thread audio(
        [&]
        {
            std::vector<float> inL(512), inR(512), outL(512), outR(512);
            std::vector<double> dL(512), dR(512), oL(512), oR(512);
            long long position = 0;
            std::mt19937 random(1);
            while (!stop.load(std::memory_order_relaxed))
            {
                const int n = 1 + static_cast<int>(random() % 512);
                const bool wide = random() % 4 == 0;
                if (wide)
                {
                    chord(dL, dR, position, 44100.0);
                    double* in[2] = {dL.data(), dR.data()};
                    double* out[2] = {oL.data(), oR.data()};
                    effect.processDoubleReplacing(in, out, n);
                    for (int i = 0; i < n; ++i)
                        if (!std::isfinite(oL[i]) || !std::isfinite(oR[i])) nonFinite = true;
                }
                else
                {
                    chord(inL, inR, position, 44100.0);
                    // MIDI arrives on the audio thread too.
                    VstMidiEvent wheel{};
                    wheel.type = kVstMidiType;
                    wheel.byteSize = sizeof wheel;
                    wheel.midiData[0] = static_cast<char>(0xB0);
                    wheel.midiData[1] = 1;
                    wheel.midiData[2] = static_cast<char>(random() % 128);
                    VstEvents list{};
                    list.numEvents = 1;
                    list.events[0] = reinterpret_cast<VstEvent*>(&wheel);
                    effect.processEvents(&list);
                    float* in[2] = {inL.data(), inR.data()};
                    float* out[2] = {outL.data(), outR.data()};
                    effect.processReplacing(in, out, n);
                    for (int i = 0; i < n; ++i)
                        if (!std::isfinite(outL[i]) || !std::isfinite(outR[i])) nonFinite = true;
                }
                position += n;
                blocks.fetch_add(1, std::memory_order_relaxed);
            }
        });

    auto automation = [&](unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> index(0, param::kNumIndices - 1);
        std::uniform_real_distribution<float> value(-0.1f, 1.1f);
        while (!stop.load(std::memory_order_relaxed))
        {
            const int i = index(random);
            if (i == param::kMIDIchl) continue;
            effect.setParameter(i, value(random));
            const float back = effect.getParameter(i);
            if (!(back >= 0.0f && back <= 1.0f)) outOfRange = true;
            changes.fetch_add(1, std::memory_order_relaxed);
        }
    };
    std::thread automation1(automation, 2u), automation2(automation, 3u);

    // The window thread, as a host's: open, a few idle calls, close.
    std::thread window;
    if (parent.ok())
        window = std::thread(
            [&]
            {
                void* handle = parent.handle();
                std::mt19937 random(5);
                while (!stop.load(std::memory_order_relaxed))
                {
                    if (effect.dispatcher(effEditOpen, 0, 0, handle, 0.0f) == 1)
                        editorOpens.fetch_add(1, std::memory_order_relaxed);
                    for (int i = static_cast<int>(random() % 20); i >= 0; --i)
                    {
                        effect.dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
                        editorIdles.fetch_add(1, std::memory_order_relaxed);
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    effect.dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
                }
            });

    // The control thread: presets, chunks, texts.
    std::mt19937 random(4);
    char text[256];
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        effect.selectPreset(static_cast<int>(random() % kPresetCount));
        void* data = nullptr;
        const VstInt32 size = effect.getChunk(&data);
        std::vector<std::uint8_t> copy(static_cast<const std::uint8_t*>(data),
                                       static_cast<const std::uint8_t*>(data) + size);
        effect.getParameterDisplay(static_cast<VstInt32>(random() % 36), text);
        if (effect.setChunk(copy.data(), static_cast<VstInt32>(copy.size())) != 0)
            chunkRefused = true;
        chunks.fetch_add(1, std::memory_order_relaxed);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    audio.join();
    automation1.join();
    automation2.join();
    if (window.joinable()) window.join();
    if (parent.ok())
    {
        EXPECT_GT(editorOpens.load(), 0) << "the editor never opened";
        EXPECT_TRUE(parent.children().empty());
    }

    EXPECT_FALSE(nonFinite.load());
    EXPECT_FALSE(outOfRange.load());
    EXPECT_FALSE(chunkRefused.load()) << "the effect refused its own chunk";
    EXPECT_GT(blocks.load(), 0);
    EXPECT_GT(chunks.load(), 0);
    std::printf("threads: %.0f s, %ld blocks, %ld parameter changes, %ld chunk round trips, "
                "%ld editor opens with %ld idle calls\n",
                seconds, blocks.load(), changes.load(), chunks.load(), editorOpens.load(),
                editorIdles.load());
}
