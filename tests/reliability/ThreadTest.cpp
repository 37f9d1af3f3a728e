// The threads of a host working one effect at once. An audio thread
// processes (32- and 64-bit blocks of random length, MIDI on the same
// thread) in every test; beside it, in turn: two threads automating every
// index at random, the control thread switching presets and moving the
// whole state through the host chunk, a window thread opening, idling and
// closing the editor in a window of a private X server, and finally all of
// them together. Nothing may crash, the audio must stay finite, every value
// read back inside 0..1, and the effect must take its own chunk back.
// Sharing itself is checked by running these tests under ThreadSanitizer
// (scripts/build.sh tsan; docs/RELIABILITY.md).

// gtest first: Xlib defines macros (None, Bool) that its templates use as names.
#include <gtest/gtest.h>

#include "ReliabilitySupport.h"
#include "plugin/RotaryEffect.h"
#include "tests/support/XvfbDisplay.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

using namespace reliability;

namespace
{

// Seconds each test runs: 8 by default (2 under the sanitizers);
// ZYL_THREAD_SECONDS shortens or lengthens every test.
double testSeconds()
{
    return secondsFrom("ZYL_THREAD_SECONDS", kSanitized ? 2.0 : 8.0);
}

// One effect as a host runs it, and the threads that work on it. Every
// thread started runs until stop(), which the destructor calls before the
// effect goes.
class HostThreads
{
  public:
    HostThreads()
    {
        effect.setParameter(param::kMIDIchl, 1.0f); // every channel
        effect.resume();
    }
    ~HostThreads() { stop(); }
    HostThreads(const HostThreads&) = delete;
    HostThreads& operator=(const HostThreads&) = delete;

    // The audio thread: blocks of 1 to 512 frames, one in four through the
    // 64-bit entry, the others with a modulation-wheel event before them.
    void startAudio()
    {
        threads_.emplace_back(
            [this]
            {
                std::vector<float> inL(512), inR(512), outL(512), outR(512);
                std::vector<double> dL(512), dR(512), oL(512), oR(512);
                long long position = 0;
                std::mt19937 random(1);
                while (!stopping_.load(std::memory_order_relaxed))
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
                            if (!std::isfinite(oL[i]) || !std::isfinite(oR[i])) nonFinite_ = true;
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
                            if (!std::isfinite(outL[i]) || !std::isfinite(outR[i]))
                                nonFinite_ = true;
                    }
                    position += n;
                    blocks.fetch_add(1, std::memory_order_relaxed);
                }
            });
    }

    // An automation thread: any index but MIDIchl, any value a little
    // beyond 0..1, each read back at once.
    void startAutomation(unsigned seed)
    {
        threads_.emplace_back(
            [this, seed]
            {
                std::mt19937 random(seed);
                std::uniform_int_distribution<int> index(0, param::kNumIndices - 1);
                std::uniform_real_distribution<float> value(-0.1f, 1.1f);
                while (!stopping_.load(std::memory_order_relaxed))
                {
                    const int i = index(random);
                    if (i == param::kMIDIchl) continue;
                    effect.setParameter(i, value(random));
                    const float back = effect.getParameter(i);
                    if (!(back >= 0.0f && back <= 1.0f)) outOfRange_ = true;
                    changes.fetch_add(1, std::memory_order_relaxed);
                }
            });
    }

    // The window thread, as a host's: open in the parent window, a few idle
    // calls, close, and again.
    void startEditor(const testsupport::HostParentWindow& parent)
    {
        void* handle = parent.handle();
        threads_.emplace_back(
            [this, handle]
            {
                std::mt19937 random(5);
                while (!stopping_.load(std::memory_order_relaxed))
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
    }

    // The control thread's work, on the calling thread for `seconds`: a
    // preset selected, the chunk taken and given back, a display text.
    void controlFor(double seconds)
    {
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
                chunkRefused_ = true;
            chunks.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Leaves the control thread's part out: only waits.
    static void waitFor(double seconds)
    {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }

    void stop()
    {
        stopping_ = true;
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
    }

    void expectSound() const
    {
        EXPECT_FALSE(nonFinite_.load()) << "the audio was not finite";
        EXPECT_FALSE(outOfRange_.load()) << "a value read back outside 0..1";
        EXPECT_FALSE(chunkRefused_.load()) << "the effect refused its own chunk";
        EXPECT_GT(blocks.load(), 0);
    }

    void print(const char* what, double seconds) const
    {
        std::printf("threads (%s): %.1f s, %ld blocks, %ld parameter changes, %ld chunk round "
                    "trips, %ld editor opens with %ld idle calls\n",
                    what, seconds, blocks.load(), changes.load(), chunks.load(), editorOpens.load(),
                    editorIdles.load());
    }

    RotaryEffect effect{nullptr};
    std::atomic<long> blocks{0}, changes{0}, chunks{0}, editorOpens{0}, editorIdles{0};

  private:
    std::atomic<bool> stopping_{false};
    std::atomic<bool> nonFinite_{false}, outOfRange_{false}, chunkRefused_{false};
    std::vector<std::thread> threads_;
};

// The host's window for the editor, in a private X server.
struct EditorWindow
{
    testsupport::XvfbDisplay server;
    testsupport::HostParentWindow parent;

    EditorWindow() { parent.open(server, 0, 0); }
    std::string problem() const { return server.ok() ? "no connection" : server.problem(); }
};

} // namespace

TEST(Threads, AudioStaysFiniteWhileTwoThreadsAutomateEveryIndex)
{
    const double seconds = testSeconds();
    HostThreads host;
    host.startAudio();
    host.startAutomation(2u);
    host.startAutomation(3u);
    HostThreads::waitFor(seconds);
    host.stop();

    host.expectSound();
    EXPECT_GT(host.changes.load(), 0);
    host.print("automation", seconds);
}

TEST(Threads, ChunksRoundTripWhilePresetsChangeAndAudioRuns)
{
    const double seconds = testSeconds();
    HostThreads host;
    host.startAudio();
    host.controlFor(seconds);
    host.stop();

    host.expectSound();
    EXPECT_GT(host.chunks.load(), 0);
    host.print("presets and chunks", seconds);
}

TEST(Threads, EditorOpensIdlesAndClosesWhileAudioRuns)
{
    EditorWindow window;
    if (!window.parent.ok()) GTEST_SKIP() << "no X server: " << window.problem();
    const double seconds = testSeconds();
    {
        HostThreads host;
        host.startAudio();
        host.startEditor(window.parent);
        HostThreads::waitFor(seconds);
        host.stop();

        host.expectSound();
        EXPECT_GT(host.editorOpens.load(), 0) << "the editor never opened";
        host.print("editor", seconds);
    }
    EXPECT_TRUE(window.parent.children().empty());
}

TEST(Threads, AudioKeepsRunningWhileEverythingElseChanges)
{
    // Without an X server the window thread is left out and the rest still
    // runs.
    EditorWindow window;
    if (!window.parent.ok())
        std::printf("threads: no X server (%s), the editor thread is left out\n",
                    window.problem().c_str());
    const double seconds = testSeconds();
    {
        HostThreads host;
        host.startAudio();
        host.startAutomation(2u);
        host.startAutomation(3u);
        if (window.parent.ok()) host.startEditor(window.parent);
        host.controlFor(seconds);
        host.stop();

        host.expectSound();
        EXPECT_GT(host.chunks.load(), 0);
        if (window.parent.ok())
        {
            EXPECT_GT(host.editorOpens.load(), 0) << "the editor never opened";
        }
        host.print("everything", seconds);
    }
    if (window.parent.ok())
    {
        EXPECT_TRUE(window.parent.children().empty());
    }
}
