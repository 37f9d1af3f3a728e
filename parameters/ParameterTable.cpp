/*
 * Answers questions about the index space from detail::kTable, with one range check shared by most
 * queries. It also builds, once, the defaults sequence the constructor replays.
 */
#include "parameters/ParameterTable.h"

#include "parameters/ParameterTableData.h"

#include <array>

namespace param
{
namespace
{

const detail::Entry* entry(int index) noexcept
{
    // Unsigned test: negative indices are treated like indices above 119.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kNumIndices)) return nullptr;
    return &detail::kTable[index];
}

// Host parameters 1..30, the internal settings (37..119), MIDIchl, Bypass.
constexpr std::size_t kInternalDefaultsCapacity = 30 + (kNumIndices - kHornGain) + 2;

struct Sequence
{
    // The capacity is 30 + (120 - 37) + 2 = 115, the largest number of add calls
    // buildInternalDefaults can make.
    std::array<Assignment, kInternalDefaultsCapacity> items{};
    std::size_t count = 0;

    void add(int index) noexcept { items[count++] = {index, detail::kTable[index].value}; }
};

Sequence buildInternalDefaults() noexcept
{
    Sequence sequence;
    for (int i = kCPUmode; i <= kDGain; ++i)
        sequence.add(i);
    // Internal indices whose scope is kNone, such as 57, add nothing.
    for (int i = kHornGain; i < kNumIndices; ++i)
        if (detail::kTable[i].scope != detail::kNone) sequence.add(i);
    sequence.add(kMIDIchl);
    sequence.add(kBypass);
    return sequence;
}

} // namespace

const char* name(int index) noexcept
{
    const detail::Entry* e = entry(index);
    return e ? e->name : "";
}

bool isStored(int index) noexcept
{
    const detail::Entry* e = entry(index);
    return e && e->scope != detail::kNone && e->scope != detail::kInert;
}

bool isGlobal(int index) noexcept
{
    const detail::Entry* e = entry(index);
    return e && e->scope == detail::kGlobal;
}

bool isReserved(int index) noexcept
{
    const detail::Entry* e = entry(index);
    return e && e->scope == detail::kReserved;
}

float hostDefault(int index) noexcept
{
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kNumHostParams)) return 0.0f;
    return detail::kTable[index].value;
}

float fixedValue(int index) noexcept
{
    const detail::Entry* e = entry(index);
    // Host parameters return 0 here; their defaults come from hostDefault.
    if (!e || index < kNumHostParams || e->scope == detail::kNone) return 0.0f;
    return e->value;
}

int positions(int index) noexcept
{
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kNumHostParams)) return 0;
    return detail::kTable[index].positions;
}

std::span<const Assignment> internalDefaults() noexcept
{
    // Built on the first call and kept; later calls return a view of the same array.
    static const Sequence sequence = buildInternalDefaults();
    return {sequence.items.data(), sequence.count};
}

} // namespace param
