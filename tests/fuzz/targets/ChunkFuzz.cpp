// The host's chunk on a fresh effect: a rejected chunk changes nothing, an
// accepted one leaves a bank that writes back into a chunk the effect takes
// again unchanged, and audio stays finite either way.
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto effect = fuzz::freshEffect();
    const fuzz::Bytes before = fuzz::chunkOf(*effect);
    // The effect must only read the host's bytes: hand it a private copy
    // and compare afterwards.
    fuzz::Bytes given(data, data + size);
    const VstIntPtr answer =
        fuzz::dispatch(*effect, effSetChunk, 0, static_cast<VstIntPtr>(given.size()), given.data());
    fuzz::check(std::equal(given.begin(), given.end(), data), "chunk bytes written to");
    const fuzz::Bytes after = fuzz::chunkOf(*effect);
    if (answer != 0)
    {
        fuzz::check(answer == -1, "setChunk answered neither 0 nor -1");
        fuzz::check(after == before, "rejected chunk changed the bank");
    }
    else
    {
        auto other = fuzz::freshEffect();
        fuzz::Bytes copy = after;
        fuzz::check(fuzz::dispatch(*other, effSetChunk, 0, static_cast<VstIntPtr>(copy.size()),
                                   copy.data()) == 0,
                    "own chunk rejected");
        fuzz::check(fuzz::chunkOf(*other) == after, "chunk round trip differs");
    }
    fuzz::checkParameters(*effect);
    fuzz::processAndCheck(*effect);
    return 0;
}
