// Shared by the fuzz targets and the seed writer: a fresh effect as a host
// would start it, its chunk, a short block of audio with a finiteness check,
// and a private settings store so that no run reads or writes the user's.
#pragma once

#include "plugin/RotaryEffect.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzz
{

using Bytes = std::vector<std::uint8_t>;

// A crash with a message: libFuzzer records the input that led here.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char* what)
{
    if (!ok) fail(what);
}

// A private configuration home in a fresh temporary folder, for the whole
// process (instances read the settings store when they start).
inline const std::string& privateConfigHome()
{
    static const std::string folder = []
    {
        // Under $TMPDIR, which scripts/fuzz.sh points at a folder it removes.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/zyl-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern.data());
        const std::string path = made != nullptr ? made : "/tmp";
        ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
        return path;
    }();
    return folder;
}

inline std::unique_ptr<RotaryEffect> freshEffect()
{
    privateConfigHome();
    return std::make_unique<RotaryEffect>(nullptr);
}

inline VstIntPtr dispatch(RotaryEffect& effect, VstInt32 opcode, VstInt32 index = 0,
                          VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
{
    AEffect* record = effect.getAeffect();
    return record->dispatcher(record, opcode, index, value, ptr, opt);
}

// The chunk exactly as a host would store it.
inline Bytes chunkOf(RotaryEffect& effect)
{
    void* data = nullptr;
    const VstIntPtr size = dispatch(effect, effGetChunk, 0, 0, &data);
    if (size <= 0 || data == nullptr) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return Bytes(bytes, bytes + size);
}

// The host's view of every parameter must stay inside 0..1.
inline void checkParameters(RotaryEffect& effect)
{
    AEffect* record = effect.getAeffect();
    for (VstInt32 i = 0; i < param::kNumHostParams; ++i)
    {
        const float v = record->getParameter(record, i);
        check(v >= 0.0f && v <= 1.0f, "host parameter outside 0..1");
    }
}

// One block of a quiet tone through the 32-bit entry; every output sample
// must be finite.
inline void processAndCheck(RotaryEffect& effect, int frames = 64)
{
    std::vector<float> inL(frames), inR(frames), outL(frames), outR(frames);
    for (int i = 0; i < frames; ++i)
    {
        inL[i] = 0.25f * static_cast<float>(std::sin(0.05 * i));
        inR[i] = 0.25f * static_cast<float>(std::cos(0.07 * i));
    }
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    AEffect* record = effect.getAeffect();
    record->processReplacing(record, in, out, frames);
    for (int i = 0; i < frames; ++i)
        check(std::isfinite(outL[i]) && std::isfinite(outR[i]), "output not finite");
}

} // namespace fuzz
