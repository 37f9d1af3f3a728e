/*
 * Reads preset and bank files into PresetFileData, builds a host bank chunk from that data, and
 * selects or reports presets through the hosted effect. readPresetFile checks the file's leading
 * identifier, which also shows whether the byte order is reversed, and its kind byte. It then
 * hands a Reader to readBlock for record-based files or to readLegacy for raw-slot files. Both
 * readers pass every value through storeValue's 0..1 check. bankChunk writes the same record
 * layout back little-endian. selectPreset and currentPreset read or patch the selected-preset word
 * of the plug-in's own chunk when the host reports fewer programs than the plug-in names.
 */
#include "apps/zyl-render/PresetFile.h"

#include "apps/zyl-render/EffectListing.h"
#include "apps/zyl-render/NameMatch.h"
#include "apps/zyl-render/RenderError.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

// Layout of the plug-in's preset block: a 41-byte header, then records of a
// 12-byte head and a payload. Blocks are written little-endian.
constexpr std::uint8_t kKindBank = 0x38;
// The byte at offset 4 of a file gives its kind; the two legacy kinds are routed to the raw-slot
// reader instead of the record reader.
constexpr std::uint8_t kKindPreset = 0x22;
constexpr std::uint8_t kKindLegacyBank = 0x37;
constexpr std::uint8_t kKindLegacyPreset = 0x21;
constexpr std::size_t kHeaderBytes = 41;
constexpr std::size_t kRecordHeadBytes = 12;
constexpr std::size_t kNameBytes = 24;
constexpr std::uint32_t kFormatWord = 0x01000300;
// Values for parameter indices at or above this count are dropped on read, and slots are sized to
// exactly this many entries.
constexpr std::int32_t kStoredParameters = 36;
constexpr int kBankPresets = 32;
constexpr std::uint32_t kRecordName = 0;
constexpr std::uint32_t kRecordValue = 1;
// A name record's name is truncated to 23 bytes inside a zeroed 156-byte payload, so the stored
// name always ends in a zero byte.
constexpr std::size_t kNamePayloadBytes = 156; // name, 4 zero bytes, 128 zero bytes
constexpr std::size_t kValuePayloadBytes = 20; // index, 0, 0, value, 0
// The value word follows the index word and two zero words; a value record shorter than 16 bytes
// is skipped on read.
constexpr std::size_t kValueOffsetInPayload = 12;
// The host chunk puts a type word and the identifier before the block.
constexpr std::uint32_t kChunkTypeBank = 0x02000000;
// The chunk is the 4-byte type word plus the 4-byte identifier; the block, and every block offset
// below, starts right after these 8 bytes.
constexpr std::size_t kChunkPrefixBytes = 8;
constexpr std::size_t kCurrentPresetOffset = 17; // inside the block header
// Nothing the plug-in writes comes near this; it bounds what is read into memory.
constexpr std::uintmax_t kLargestFile = 16u << 20;

std::uint32_t swapped(std::uint32_t w)
{
    // Reverses the four bytes of the word, turning a value read in one byte order into the other.
    return __builtin_bswap32(w);
}

class Reader
{
  public:
    Reader(const std::vector<std::uint8_t>& bytes, bool reversed, std::string source)
        : data_(bytes), swap_(reversed), path_(std::move(source))
    {
    }
    // Assembles the four bytes with offset+3 as the most significant, so the word reads
    // little-endian; `swap_` then reverses it for files written in the other byte order.
    std::uint32_t word(std::size_t offset) const
    {
        need(offset, 4);
        std::uint32_t w = 0;
        for (int i = 3; i >= 0; --i)
            w = (w << 8) | data_[offset + static_cast<std::size_t>(i)];
        return swap_ ? swapped(w) : w;
    }
    float value(std::size_t offset) const { return std::bit_cast<float>(word(offset)); }
    // strnlen stops at 23 bytes, so a name field with no terminating zero still yields at most 23
    // characters.
    std::string name(std::size_t offset) const
    {
        need(offset, kNameBytes);
        const char* text = reinterpret_cast<const char*>(data_.data() + offset);
        return std::string(text, strnlen(text, kNameBytes - 1));
    }
    void need(std::size_t offset, std::size_t count) const
    {
        // Comparing `offset` with the size first keeps `data_.size() - offset` from wrapping below
        // zero for an offset past the end.
        if (offset > data_.size() || count > data_.size() - offset)
            throw RenderError("\"" + path_ + "\" is cut short: it ends inside its data");
    }
    std::size_t size() const { return data_.size(); }

  private:
    const std::vector<std::uint8_t>& data_;
    bool swap_;
    std::string path_;
};

void storeValue(PresetSlotData& slot, std::uint32_t parameter, float value, int preset,
                const std::string& path)
{
    // Indices beyond the stored range are ignored rather than rejected, so a file with extra
    // parameters still loads.
    if (parameter >= static_cast<std::uint32_t>(kStoredParameters))
        return; // not a stored parameter: skipped, as the plug-in does
    // The comparison is written negated so that NaN, which fails both tests, is rejected along
    // with values outside 0..1.
    if (!(value >= 0.0f && value <= 1.0f))
        throw RenderError("\"" + path + "\" is damaged: parameter " + std::to_string(parameter) +
                          " of preset " + std::to_string(preset) + " holds " +
                          std::to_string(value) + ", outside 0..1");
    // The slot grows to the full parameter count only on its first value, so a slot with no value
    // records keeps an empty vector.
    if (slot.values.size() < static_cast<std::size_t>(kStoredParameters))
        slot.values.resize(static_cast<std::size_t>(kStoredParameters));
    slot.values[parameter] = value;
}

void readBlock(const Reader& in, PresetFileData& out, const std::string& path)
{
    in.need(0, kHeaderBytes);
    // The record count sits at block offset 13; a count read as negative would make the loop run
    // zero times, so it is rejected with an explicit message instead.
    const auto count = static_cast<std::int32_t>(in.word(13));
    if (count < 0)
        throw RenderError("\"" + path + "\" is damaged: it counts " + std::to_string(count) +
                          " records");
    const auto current = static_cast<std::int32_t>(in.word(kCurrentPresetOffset));
    // The stored selection counts only for banks and only within 0..31; any other value falls back
    // to preset 0.
    out.currentPreset = out.bank && current >= 0 && current < kBankPresets ? current : 0;
    std::size_t at = kHeaderBytes;
    for (std::int32_t r = 0; r < count; ++r)
    {
        const std::uint32_t type = in.word(at);
        const auto payload = static_cast<std::int32_t>(in.word(at + 4));
        const auto preset = static_cast<std::int32_t>(in.word(at + 8));
        if (payload < 0)
            throw RenderError("\"" + path + "\" is damaged: a record has a negative size");
        // Example: the first record head sits at 41, so its payload starts at 53; a 156-byte name
        // payload moves `at` to 209.
        const std::size_t body = at + kRecordHeadBytes;
        // The whole payload must lie inside the file before anything in it is read or skipped.
        in.need(body, static_cast<std::size_t>(payload));
        const bool inBank = preset >= 0 && preset < kBankPresets;
        // A preset file puts every record in its single slot whatever preset number it carries. A
        // bank skips records numbered outside 0..31, but still steps over their payload.
        if (!out.bank || inBank)
        {
            PresetSlotData& slot = out.slots[out.bank ? static_cast<std::size_t>(preset) : 0];
            // Records of any other type, or name and value records too short for their field, are
            // passed over silently.
            if (type == kRecordName && static_cast<std::size_t>(payload) >= kNameBytes)
            {
                slot.name = in.name(body);
                slot.named = true;
            }
            else if (type == kRecordValue &&
                     static_cast<std::size_t>(payload) >= kValueOffsetInPayload + 4)
                storeValue(slot, in.word(body), in.value(body + kValueOffsetInPayload),
                           out.bank ? preset : 0, path);
        }
        at = body + static_cast<std::size_t>(payload);
    }
}

void readLegacy(const Reader& in, PresetFileData& out, const std::string& path)
{
    // 5-byte prefix, then raw slots: 24 name bytes and a run of floats.
    constexpr std::size_t prefix = 5;
    // The float count per slot is inferred from the file size, because the legacy forms store no
    // count.
    std::size_t floats = 0;
    if (out.bank)
    {
        // Example: a 5381-byte bank gives a stride of (5381-5)/32 = 168 bytes, so (168-24)/4 = 36
        // floats per slot.
        const std::size_t stride = (in.size() - prefix) / kBankPresets;
        if (stride < kNameBytes)
            throw RenderError("\"" + path + "\" is cut short: it ends inside its data");
        floats = (stride - kNameBytes) / 4;
    }
    else
    {
        in.need(prefix, kNameBytes);
        floats = (in.size() - prefix - kNameBytes) / 4;
    }
    // The stride is rebuilt from whole floats, so trailing bytes that do not fill a float are left
    // out of the slot spacing.
    const std::size_t stride = kNameBytes + 4 * floats;
    for (std::size_t s = 0; s < out.slots.size(); ++s)
    {
        const std::size_t base = prefix + s * stride;
        out.slots[s].name = in.name(base);
        out.slots[s].named = true;
        // At most the stored number of floats is kept; any further floats in a slot are not read.
        for (std::size_t k = 0; k < floats && k < static_cast<std::size_t>(kStoredParameters); ++k)
            storeValue(out.slots[s], static_cast<std::uint32_t>(k),
                       in.value(base + kNameBytes + 4 * k), static_cast<int>(s), path);
    }
}

void putWord(std::vector<std::uint8_t>& out, std::uint32_t w)
{
    // Writes the least significant byte first, which is the order Reader decodes when not
    // reversed.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
}

// Same 12-byte head that readBlock parses: type, payload size, preset number.
void putRecordHead(std::vector<std::uint8_t>& out, std::uint32_t type, std::size_t payload,
                   int preset)
{
    putWord(out, type);
    putWord(out, static_cast<std::uint32_t>(payload));
    putWord(out, static_cast<std::uint32_t>(preset));
}

} // namespace

PresetFileData readPresetFile(const std::string& path, bool bank, std::int32_t uniqueId)
{
    const char* what = bank ? "bank file" : "preset file";
    std::error_code error;
    // The error code keeps these queries from throwing; a failed query falls through to the next
    // check.
    if (std::filesystem::is_directory(path, error))
        throw RenderError("cannot read " + std::string(what) + " \"" + path + "\": it is a folder");
    if (!std::filesystem::is_regular_file(path, error))
        throw RenderError("cannot open " + std::string(what) + " \"" + path + "\": no such file");
    // Limits how much is read into memory; 16u << 20 is 16 MiB.
    if (std::filesystem::file_size(path, error) > kLargestFile)
        throw RenderError("\"" + path + "\" is far too large to be a " + what);
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    // Reaching end of file is the expected way for the iterator read to stop; any other stream
    // failure is reported.
    if (!file.good() && !file.eof())
        throw RenderError("cannot read " + std::string(what) + " \"" + path + "\"");
    // Five bytes are needed for the identifier word and the kind byte read next.
    if (bytes.size() < 5) throw RenderError("\"" + path + "\" is too short to be a " + what);

    const Reader probe(bytes, false, path);
    const std::uint32_t id = probe.word(0);
    const auto native = static_cast<std::uint32_t>(uniqueId);
    // A file from a machine of the other byte order carries the identifier reversed.
    bool reversed = false;
    // An identifier that reads the same in both byte orders is taken as native, because the first
    // test requires the two forms to differ.
    if (id == swapped(native) && id != native)
        reversed = true;
    else if (id != native)
        throw RenderError("\"" + path + "\" is not a " + what + " of this plug-in (" +
                          fourCharText(uniqueId) + ")");

    const std::uint8_t kind = bytes[4];
    const bool bankKind = kind == kKindBank || kind == kKindLegacyBank;
    const bool presetKind = kind == kKindPreset || kind == kKindLegacyPreset;
    // A kind that matches the requested file type passes; otherwise the message says what the file
    // actually is, or that its kind is unknown.
    if (bank != bankKind || (!bankKind && !presetKind))
        throw RenderError("\"" + path + "\" is " +
                          (bankKind     ? std::string("a bank file, not a preset file")
                           : presetKind ? std::string("a preset file, not a bank file")
                                        : "of an unknown kind"));
    PresetFileData data;
    data.bank = bank;
    data.slots.resize(bank ? kBankPresets : 1);
    const Reader in(bytes, reversed, path);
    if (kind == kKindBank || kind == kKindPreset)
        readBlock(in, data, path);
    else
        readLegacy(in, data, path);
    return data;
}

std::vector<std::uint8_t> bankChunk(const PresetFileData& data, std::int32_t uniqueId, int selected)
{
    // The records are built first so that their count and total byte size are known when the
    // header is written.
    std::vector<std::uint8_t> records;
    std::int32_t count = 0;
    for (std::size_t s = 0; s < data.slots.size(); ++s)
    {
        const PresetSlotData& slot = data.slots[s];
        if (slot.named)
        {
            putRecordHead(records, kRecordName, kNamePayloadBytes, static_cast<int>(s));
            std::uint8_t name[kNamePayloadBytes] = {};
            std::memcpy(name, slot.name.data(), std::min(slot.name.size(), kNameBytes - 1));
            records.insert(records.end(), std::begin(name), std::end(name));
            ++count;
        }
        for (std::size_t p = 0; p < slot.values.size(); ++p)
        {
            // Parameters absent from the file produce no record, so loading the chunk leaves them
            // as they were.
            if (!slot.values[p]) continue;
            putRecordHead(records, kRecordValue, kValuePayloadBytes, static_cast<int>(s));
            putWord(records, static_cast<std::uint32_t>(p));
            putWord(records, 0);
            putWord(records, 0);
            putWord(records, std::bit_cast<std::uint32_t>(*slot.values[p]));
            putWord(records, 0);
            ++count;
        }
    }
    std::vector<std::uint8_t> chunk;
    putWord(chunk, kChunkTypeBank);
    // The identifier is written twice: once in the chunk prefix and once as the block's first
    // word, which bankState and readBlock compare against.
    putWord(chunk, static_cast<std::uint32_t>(uniqueId));
    putWord(chunk, static_cast<std::uint32_t>(uniqueId));
    chunk.push_back(kKindBank);
    putWord(chunk, kFormatWord);
    putWord(chunk, static_cast<std::uint32_t>(kStoredParameters));
    putWord(chunk, static_cast<std::uint32_t>(count));
    putWord(chunk, static_cast<std::uint32_t>(selected));
    putWord(chunk, static_cast<std::uint32_t>(records.size()));
    // With the 16 zero bytes the block header reaches 41 bytes: identifier 4, kind 1, then five
    // words, so the record count sits at offset 13 and the selection at 17.
    chunk.resize(chunk.size() + 16, 0);
    chunk.insert(chunk.end(), records.begin(), records.end());
    return chunk;
}

void applyPresetFile(HostedEffect& effect, const std::string& path)
{
    const PresetFileData data = readPresetFile(path, false, effect.uniqueId());
    const PresetSlotData& slot = data.slots.front();
    // Only indices the effect actually has are set; values it does not report are ignored.
    for (std::size_t p = 0; p < slot.values.size(); ++p)
        if (slot.values[p] && static_cast<int>(p) < effect.numParameters())
            effect.setParameter(static_cast<int>(p), *slot.values[p]);
    // The name is set even without a name record, in which case it is the empty string.
    effect.setProgramName(slot.name);
}

void applyBankFile(HostedEffect& effect, const std::string& path)
{
    const PresetFileData data = readPresetFile(path, true, effect.uniqueId());
    // The file is read and checked before this test, so problems with the file itself are reported
    // first.
    if (!effect.programsAreChunks())
        throw RenderError("the plug-in takes no state chunks, so it cannot load \"" + path + "\"");
    // A bank file always ends with its first preset selected.
    if (effect.setChunk(bankChunk(data, effect.uniqueId(), 0), false) == -1)
        throw RenderError("the plug-in refused the bank in \"" + path + "\"");
}

std::vector<std::string> presetNames(HostedEffect& effect)
{
    // Plug-ins that keep their presets inside a chunk still name them
    // through the indexed query; stop at the first index without a name.
    constexpr int kMostPresets = 1024;
    std::vector<std::string> names;
    // The cap of 1024 bounds the loop when a plug-in answers every index.
    for (int i = 0; i < kMostPresets; ++i)
    {
        std::optional<std::string> name = effect.programName(i);
        if (!name) break;
        names.push_back(*name);
    }
    return names;
}

namespace
{
// The plug-in's bank chunk, when it keeps its presets in one; else empty.
std::vector<std::uint8_t> bankState(HostedEffect& effect)
{
    if (!effect.programsAreChunks()) return {};
    std::vector<std::uint8_t> state = effect.chunk(false);
    const Reader in(state, false, "the plug-in's state");
    // A chunk that is too short, or that carries another type word, identifier or kind byte,
    // counts as having no bank, and the empty result tells callers so.
    if (state.size() < kChunkPrefixBytes + kHeaderBytes || in.word(0) != kChunkTypeBank ||
        in.word(4) != static_cast<std::uint32_t>(effect.uniqueId()) ||
        state[kChunkPrefixBytes + 4] != kKindBank)
        return {};
    return state;
}
} // namespace

int currentPreset(HostedEffect& effect)
{
    const int program = effect.currentProgram();
    const std::vector<std::uint8_t> state = bankState(effect);
    // When the host's program count covers every named preset, the host's own current program is
    // the answer.
    if (state.empty() || effect.numPrograms() >= static_cast<int>(presetNames(effect).size()))
        return program;
    // Selected through the chunk, beyond what the host sees: the block says which.
    const Reader in(state, false, "the plug-in's state");
    // The selection word sits at chunk offset 8 + 17 = 25, where selectPreset writes it.
    return static_cast<int>(in.word(kChunkPrefixBytes + kCurrentPresetOffset));
}

void selectPreset(HostedEffect& effect, const std::string& nameOrNumber)
{
    const std::vector<std::string> names = presetNames(effect);
    int index = -1;
    if (nameOrNumber.empty()) throw RenderError("--preset needs a name or a number");
    if (nameOrNumber.find_first_not_of("0123456789") == std::string::npos)
    {
        // Numbered from 1, as the manual and the preset menu count.
        index = nameOrNumber.size() > 6 ? -1 : std::stoi(nameOrNumber) - 1;
        if (index < 0 || index >= static_cast<int>(names.size()))
            throw RenderError("there is no preset " + nameOrNumber +
                              (names.empty() ? std::string(": the plug-in names no presets")
                                             : ": the presets are numbered 1 to " +
                                                   std::to_string(names.size())));
    }
    else
    {
        // Names match regardless of case, and the first match wins when two presets share a name.
        for (std::size_t i = 0; i < names.size() && index < 0; ++i)
            if (sameNameIgnoringCase(names[i], nameOrNumber)) index = static_cast<int>(i);
        if (index < 0)
            throw RenderError("unknown preset \"" + nameOrNumber + "\"" +
                              didYouMean(nameOrNumber, names) +
                              " (zyl-render --list shows them all)");
    }

    // Presets the host can reach are selected the ordinary way; only later ones go through the
    // chunk.
    if (index < effect.numPrograms())
    {
        effect.setProgram(index);
        return;
    }
    // The host sees fewer programs than the plug-in names: the presets live in
    // the bank chunk, whose block names the preset to select.
    std::vector<std::uint8_t> state = bankState(effect);
    const std::size_t field = kChunkPrefixBytes + kCurrentPresetOffset;
    if (state.empty())
        throw RenderError("cannot select preset \"" + nameOrNumber + "\" of this plug-in");
    // Writes the index little-endian into the selection word; index 40 becomes the bytes 40, 0, 0,
    // 0.
    for (int i = 0; i < 4; ++i)
        state[field + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(index) >> (8 * i));
    if (effect.setChunk(state, false) == -1)
        throw RenderError("the plug-in refused to select preset \"" + nameOrNumber + "\"");
}
