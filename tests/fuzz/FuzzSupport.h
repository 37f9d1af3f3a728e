// Shared by the fuzz targets and the seed writer: a fresh effect as a host
// would start it, one effect reused across inputs and brought back to that
// fresh state before each, its chunk, a short block of audio with a
// finiteness check, and a private settings store so that no run reads or
// writes the user's.
#pragma once

#include "editor/presetbar/CPresetSystemEditor.h"
#include "parameters/ParameterTable.h"
#include "plugin/RotaryEffect.h"

#include <array>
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

// The chunk exactly as a host would store it, into `out` (whose storage is
// reused: a fresh 42 kB buffer per call costs the sanitizer's allocator
// more than the call itself).
inline void chunkInto(RotaryEffect& effect, Bytes& out)
{
    void* data = nullptr;
    const VstIntPtr size = dispatch(effect, effGetChunk, 0, 0, &data);
    if (size <= 0 || data == nullptr)
    {
        out.clear();
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.assign(bytes, bytes + size);
}

inline Bytes chunkOf(RotaryEffect& effect)
{
    Bytes out;
    chunkInto(effect, out);
    return out;
}

// What a host sees of an effect's state: its chunk (the whole bank), the
// current preset and every setting of the index space.
struct EffectState
{
    Bytes chunk;
    int preset = 0;
    std::array<float, param::kNumIndices> values{};

    // Reads the state into this object, reusing its storage.
    void read(RotaryEffect& effect)
    {
        chunkInto(effect, chunk);
        preset = effect.getCurrentPreset();
        for (int i = 0; i < param::kNumIndices; ++i)
            values[static_cast<std::size_t>(i)] = effect.getParameter(i);
    }
    bool operator==(const EffectState&) const = default;
};

// One effect for every input of a target: building an effect costs far more
// than an input does, so the effect is built once and brought back to the
// state it started in before each input (restore()), and each input still
// starts from the same state.
class ReusedEffect
{
  public:
    ReusedEffect() : effect_(freshEffect())
    {
        start_.read(*effect_);
        if (CPresetSystemEditor* editor = effect_->getPresetEditor())
            startLocations_ = editor->presetFiles().locations();
    }

    // The starting state again: the bank through the chunk, the preset, every
    // setting through the single door, the preset files' locations, and the
    // engine's full reset for the next process call, as a new instance has
    // it (suspend, resume, suspend). A state that does not come back exactly
    // is a broken invariant of its own.
    RotaryEffect& restore()
    {
        if (CPresetSystemEditor* editor = effect_->getPresetEditor())
            editor->presetFiles().locations() = startLocations_;
        scratch_.chunk = start_.chunk;
        check(dispatch(*effect_, effSetChunk, 0, static_cast<VstIntPtr>(scratch_.chunk.size()),
                       scratch_.chunk.data()) == 0,
              "starting chunk rejected");
        effect_->selectPreset(start_.preset);
        for (int i = 0; i < param::kNumIndices; ++i)
            effect_->setParameter(i, start_.values[static_cast<std::size_t>(i)]);
        effect_->suspend();
        effect_->resume();
        effect_->suspend();
        scratch_.read(*effect_);
        check(scratch_ == start_, "restoring the starting state failed");
        return *effect_;
    }

    // The chunk of the starting state (what chunkOf answers after restore()).
    const Bytes& startingChunk() const { return start_.chunk; }

  private:
    std::unique_ptr<RotaryEffect> effect_;
    EffectState start_;
    EffectState scratch_;
    FileLocations startLocations_;
};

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
