// The host's chunk on an effect in its starting state: a rejected chunk
// changes nothing, an accepted one leaves a bank that writes back into a
// chunk the effect takes again unchanged, and audio stays finite either way.
// Two effects serve every input, each restored to the starting state of a
// fresh instance first (fuzz::ReusedEffect): building them per input would
// cost almost all of the time.
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::ReusedEffect first, second;
    // Buffers kept across inputs (see fuzz::chunkInto).
    static fuzz::Bytes given, after, copy, again;
    RotaryEffect& effect = first.restore();
    const fuzz::Bytes& before = first.startingChunk();
    // The effect must only read the host's bytes: hand it a private copy
    // and compare afterwards.
    given.assign(data, data + size);
    const VstIntPtr answer =
        fuzz::dispatch(effect, effSetChunk, 0, static_cast<VstIntPtr>(given.size()), given.data());
    fuzz::check(std::equal(given.begin(), given.end(), data), "chunk bytes written to");
    fuzz::chunkInto(effect, after);
    if (answer != 0)
    {
        fuzz::check(answer == -1, "setChunk answered neither 0 nor -1");
        fuzz::check(after == before, "rejected chunk changed the bank");
    }
    else
    {
        RotaryEffect& other = second.restore();
        copy = after;
        fuzz::check(fuzz::dispatch(other, effSetChunk, 0, static_cast<VstIntPtr>(copy.size()),
                                   copy.data()) == 0,
                    "own chunk rejected");
        fuzz::chunkInto(other, again);
        fuzz::check(again == after, "chunk round trip differs");
    }
    fuzz::checkParameters(effect);
    fuzz::processAndCheck(effect);
    return 0;
}
