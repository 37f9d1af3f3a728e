// A host that does what the interface allows but no careful host does:
// audio before resume and after suspend, rate changes between blocks, block
// lengths it never announced, precision switched midway, in-place buffers,
// channel arrays with holes, an editor opened and closed between blocks,
// and many instances at once. The output must stay finite and the plug-in
// must neither crash nor leak (the sanitizer run checks leaks).

// gtest first: Xlib defines macros (None, Bool) that its templates use as names.
#include <gtest/gtest.h>

#include "ReliabilitySupport.h"
#include "tests/support/XvfbDisplay.h"
#include "vst/host/PluginHost.h"

#include <algorithm>
#include <memory>
#include <random>

using namespace reliability;

namespace
{

template <typename Sample> struct Stereo
{
    explicit Stereo(int frames) : inL(frames), inR(frames), outL(frames), outR(frames) {}
    std::vector<Sample> inL, inR, outL, outR;
    Sample* in[2] = {inL.data(), inR.data()};
    Sample* out[2] = {outL.data(), outR.data()};
    long long position = 0;

    void next(double rateHz)
    {
        chord(inL, inR, position, rateHz);
        position += static_cast<long long>(inL.size());
    }
    double rms() const
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < outL.size(); ++i)
            sum += double(outL[i]) * outL[i] + double(outR[i]) * outR[i];
        return std::sqrt(sum / (2.0 * outL.size()));
    }
};

void process(PluginHost& host, Stereo<float>& b, int frames)
{
    host.processReplacing(b.in, b.out, frames);
}
void process(PluginHost& host, Stereo<double>& b, int frames)
{
    host.processDoubleReplacing(b.in, b.out, frames);
}

class HostileHost : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(host_.load(ZYL_PLUGIN_PATH)) << host_.error();
        host_.setRecording(false);
    }
    PluginHost host_;
};

} // namespace

TEST_F(HostileHost, AudioBeforeResumeAndAfterSuspendStaysFinite)
{
    Stereo<float> b(256);
    for (int k = 0; k < 20; ++k)
    {
        b.next(44100.0);
        process(host_, b, 256);
        ASSERT_TRUE(allFinite(b.outL) && allFinite(b.outR)) << "before resume, block " << k;
    }
    host_.resume();
    host_.suspend();
    host_.suspend();
    for (int k = 0; k < 20; ++k)
    {
        b.next(44100.0);
        process(host_, b, 256);
        ASSERT_TRUE(allFinite(b.outL) && allFinite(b.outR)) << "after suspend, block " << k;
    }
}

TEST_F(HostileHost, EveryRateBetweenBlocksKeepsSoundFinite)
{
    // Suspend, new rate, resume, a second of audio: each rate must pass
    // sound once its fade-in is done, and never anything non-finite.
    const double ratesHz[] = {8000,  11025, 384000, 22050,  44100,  48000, 8000,
                              88200, 96000, 176400, 192000, 352800, 44100};
    host_.setBlockSize(512);
    Stereo<double> b(512);
    for (double rate : ratesHz)
    {
        SCOPED_TRACE(rate);
        host_.suspend();
        host_.setSampleRate(static_cast<float>(rate));
        host_.resume();
        double lastRms = 0.0;
        const int blocks = static_cast<int>(rate / 512.0) + 1;
        for (int k = 0; k < blocks; ++k)
        {
            b.next(rate);
            process(host_, b, 512);
            ASSERT_TRUE(allFinite(b.outL) && allFinite(b.outR)) << "block " << k;
            lastRms = b.rms();
        }
        // The chord has an RMS near 0.06; the cabinet colours it but keeps
        // it within a few tens of dB.
        EXPECT_GT(lastRms, 1e-3);
        EXPECT_LT(lastRms, 2.0);
    }
}

TEST_F(HostileHost, UnannouncedBlockSizesAndPrecisionSwitchesStayFinite)
{
    host_.setSampleRate(48000.0f);
    host_.setBlockSize(512);
    host_.resume();
    constexpr int kLargest = 8192;
    Stereo<float> f(kLargest);
    Stereo<double> d(kLargest);
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> length(0, kLargest);
    std::vector<int> lengths = {0, 1, 0, 1, 1, 8192, 513, 2};
    for (int k = 0; k < (kSanitized ? 60 : 200); ++k)
        lengths.push_back(length(random));
    for (std::size_t k = 0; k < lengths.size(); ++k)
    {
        const int n = lengths[k];
        SCOPED_TRACE(testing::Message() << "block " << k << " of " << n << " frames");
        if (k % 3 == 0)
        {
            d.next(48000.0);
            std::fill(d.outL.begin(), d.outL.end(), 0.0);
            process(host_, d, n);
            ASSERT_TRUE(allFinite(d.outL) && allFinite(d.outR));
            // Frames past the block are the host's and stay untouched.
            if (n < kLargest)
            {
                ASSERT_EQ(d.outL[n], 0.0);
            }
        }
        else
        {
            f.next(48000.0);
            process(host_, f, n);
            ASSERT_TRUE(allFinite(f.outL) && allFinite(f.outR));
        }
    }
}

TEST_F(HostileHost, InPlaceBuffersGiveTheSameOutputAsSeparateOnes)
{
    // Two instances fed the same audio, one in place: the effect reads both
    // inputs of a frame before writing, so the results are identical.
    PluginHost twin;
    ASSERT_TRUE(twin.load(ZYL_PLUGIN_PATH)) << twin.error();
    twin.setRecording(false);
    for (PluginHost* h : {&host_, &twin})
        h->resume();
    Stereo<double> separate(300);
    for (int k = 0; k < 200; ++k)
    {
        separate.next(44100.0);
        std::vector<double> l = separate.inL, r = separate.inR;
        double* inPlace[2] = {l.data(), r.data()};
        twin.processDoubleReplacing(inPlace, inPlace, 300);
        process(host_, separate, 300);
        ASSERT_EQ(l, separate.outL) << "block " << k;
        ASSERT_EQ(r, separate.outR) << "block " << k;
    }
}

TEST_F(HostileHost, ChannelArraysWithNullEntriesAreSurvived)
{
    host_.resume();
    Stereo<float> b(128);
    float* none[2] = {nullptr, nullptr};
    struct Row
    {
        const char* what;
        float** in;
        float** out;
    };
    float* leftOnlyIn[2] = {b.inL.data(), nullptr};
    float* leftOnlyOut[2] = {b.outL.data(), nullptr};
    float* rightOnlyIn[2] = {nullptr, b.inR.data()};
    float* rightOnlyOut[2] = {nullptr, b.outR.data()};
    const Row rows[] = {
        {"null arrays", nullptr, nullptr},
        {"null entries", none, none},
        {"right entries null", leftOnlyIn, leftOnlyOut},
        {"left entries null", rightOnlyIn, rightOnlyOut},
        {"input null, output whole", nullptr, b.out},
        {"input whole, output null", b.in, nullptr},
        {"right input null", leftOnlyIn, b.out},
    };
    for (int round = 0; round < 30; ++round)
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.what);
            b.next(44100.0);
            host_.processReplacing(row.in, row.out, 128);
            process(host_, b, 128);
            ASSERT_TRUE(allFinite(b.outL) && allFinite(b.outR));
        }
}

TEST(HostileHosts, SixtyFourInstancesProcessSideBySide)
{
    constexpr int kInstances = 64;
    std::vector<std::unique_ptr<PluginHost>> hosts;
    for (int i = 0; i < kInstances; ++i)
    {
        hosts.push_back(std::make_unique<PluginHost>());
        ASSERT_TRUE(hosts.back()->load(ZYL_PLUGIN_PATH)) << hosts.back()->error();
        hosts.back()->setRecording(false);
        hosts.back()->setParameter(2, static_cast<float>(i % 2)); // Lever
        hosts.back()->resume();
    }
    Stereo<float> b(256);
    for (int k = 0; k < 8; ++k)
    {
        b.next(44100.0);
        for (int i = 0; i < kInstances; ++i)
        {
            process(*hosts[i], b, 256);
            ASSERT_TRUE(allFinite(b.outL) && allFinite(b.outR)) << "instance " << i;
        }
    }
    // Closing them in another order than they were opened.
    for (int i = 0; i < kInstances; i += 2)
        hosts[i].reset();
    hosts.clear();
}

namespace
{

// The same host with a window of its own on a private X server.
class HostileWindowHost : public testsupport::ServerPerSuite<HostileHost>
{
  protected:
    void SetUp() override
    {
        if (!server->ok()) GTEST_SKIP() << "no X server for the editor: " << server->problem();
        HostileHost::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(parent_.open(*server, 0, 0));
    }
    void TearDown() override { host_.close(); }
    std::size_t editorWindows() { return parent_.children().size(); }

    testsupport::HostParentWindow parent_;
};

} // namespace

TEST_F(HostileWindowHost, EditorOpenedAndClosedBetweenBlocksLeavesTheAudioAlone)
{
    // Every editor call a host may make, in any order, one between each two
    // blocks: opens without a close, closes without an open, idle calls on
    // a closed editor, a null parent, automation while open.
    host_.setSampleRate(48000.0f);
    host_.resume();
    Stereo<float> b(256);
    std::mt19937 random(77);
    const int blocks = kSanitized ? 150 : 600;
    int opens = 0;
    for (int k = 0; k < blocks; ++k)
    {
        const unsigned action = random() % 7;
        SCOPED_TRACE(testing::Message() << "block " << k << ", action " << action);
        switch (action)
        {
        case 0:
        case 1: // open, also over an open editor
            ASSERT_EQ(host_.dispatch(effEditOpen, 0, 0, parent_.handle()), 1);
            ++opens;
            break;
        case 2:
            host_.dispatch(effEditClose);
            break;
        case 3:
        case 4:
            host_.dispatch(effEditIdle);
            break;
        case 5:
            EXPECT_EQ(host_.dispatch(effEditOpen, 0, 0, nullptr), 0);
            break;
        default:
            host_.setParameter(static_cast<VstInt32>(random() % 36),
                               static_cast<float>(random() % 1001) / 1000.0f);
            host_.dispatch(effEditIdle);
            break;
        }
        ASSERT_LE(editorWindows(), 1u) << "two editor windows at once";
        b.next(48000.0);
        process(host_, b, 256);
        ASSERT_TRUE(allFinite(b.outL) && allFinite(b.outR));
    }
    EXPECT_GT(opens, 0);
    // Closed by destroying the effect, perhaps with the window still open.
    host_.close();
    EXPECT_EQ(editorWindows(), 0u);
}
