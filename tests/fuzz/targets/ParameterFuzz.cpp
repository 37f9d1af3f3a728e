// A host's parameter traffic in any order: values (non-finite included) at
// any index, read-backs, texts, labels and names, then one block of audio.
// The input is read as records of 9 bytes: operation, index word, value
// bits. Every value read back for 0..119 stays in 0..1, every text ends
// inside the bytes the effect promises, and the audio stays finite.
#include "parameters/ParameterText.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{

template <typename T> T load(const std::uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Writes through opcode into a buffer larger than promised; the text must
// end within `promised` bytes and leave the rest alone.
void checkText(RotaryEffect& effect, VstInt32 opcode, VstInt32 index, std::size_t promised)
{
    constexpr std::uint8_t kFill = 0xA5;
    std::uint8_t buffer[256];
    std::memset(buffer, kFill, sizeof buffer);
    fuzz::dispatch(effect, opcode, index, 0, buffer);
    fuzz::check(std::memchr(buffer, '\0', promised) != nullptr, "text not terminated in time");
    for (std::size_t i = promised; i < sizeof buffer; ++i)
        fuzz::check(buffer[i] == kFill, "text written past its promised size");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto effect = fuzz::freshEffect(); // settings carry over, as in a session
    AEffect* record = effect->getAeffect();
    constexpr std::size_t kRecordBytes = 9;
    for (std::size_t at = 0; at + kRecordBytes <= size; at += kRecordBytes)
    {
        const std::uint8_t op = data[at];
        std::int32_t index = load<std::int32_t>(data + at + 1);
        // Mostly near the real index space, sometimes anywhere.
        if ((op & 0x80) == 0)
            index = static_cast<std::int32_t>(static_cast<std::uint32_t>(index) % 130u) - 4;
        const float value = load<float>(data + at + 5);
        switch (op & 7)
        {
        case 0:
            record->setParameter(record, index, value);
            break;
        case 1:
            effect->setParameterAutomated(index, value);
            break;
        case 2:
        {
            const float v = record->getParameter(record, index);
            if (index >= 0 && index < param::kNumIndices)
                fuzz::check(v >= 0.0f && v <= 1.0f, "value outside 0..1");
            break;
        }
        case 3:
            checkText(*effect, effGetParamDisplay, index, param::kParameterTextBytes);
            break;
        case 4:
            checkText(*effect, effGetParamLabel, index, param::kParameterTextBytes);
            break;
        case 5:
            checkText(*effect, effGetParamName, index, param::kMaxNameLength + 1);
            break;
        case 6:
        {
            VstParameterProperties properties{};
            fuzz::dispatch(*effect, effGetParameterProperties, index, 0, &properties);
            break;
        }
        default:
            // A small block between changes, as automation arrives.
            fuzz::processAndCheck(*effect, static_cast<int>(data[at + 5] % 16));
            break;
        }
    }
    fuzz::checkParameters(*effect);
    fuzz::processAndCheck(*effect);
    return 0;
}
