#include "engine/UpdateFade.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// What one block of update work serves out of what is pending: the first
// pending kind of work in the promised order (suspend, reset, setup and
// room, the two horn microphones, the three other rotors, rates, network),
// with the work that shares its block.
TEST(ServeOrder, EachBlockServesTheFirstPendingGroup)
{
    constexpr std::uint32_t kSetupAndRoom = kSetupPending | kRoomPending;
    constexpr std::uint32_t kHornMics = kGeometryMic1 | kGeometryMic2;
    constexpr std::uint32_t kOtherRotors =
        kGeometryHornSource | kGeometryDrumMic | kGeometryDrumSource;
    struct Case
    {
        std::uint32_t pending;
        std::uint32_t served;
    };
    const Case cases[] = {
        {0, 0},
        {kAllHeavy, kSuspendPending},
        {kResetPending | kSuspendPending, kSuspendPending},
        {kAllHeavy & ~kSuspendPending, kResetPending},
        {kNetworkPending | kRoomPending, kSetupAndRoom},
        {kNetworkPending | kSetupPending | kGeometryMic1, kSetupAndRoom},
        {kGeometryMic2 | kGeometryHornSource, kHornMics},
        {kGeometryDrumSource | kRatesPending, kOtherRotors},
        {kNetworkPending | kRatesPending, kRatesPending},
        {kNetworkPending, kNetworkPending},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextServedFlags(c.pending), c.served) << "pending " << c.pending;
}

// Every heavy flag has exactly one row, so no request can wait forever.
TEST(ServeOrder, EveryHeavyFlagHasOneRow)
{
    std::uint32_t seen = 0;
    for (const ServeRow& row : kServeOrder)
    {
        EXPECT_EQ(seen & row.flag, 0u) << "flag " << row.flag << " twice";
        seen |= row.flag;
    }
    EXPECT_EQ(seen, static_cast<std::uint32_t>(kAllHeavy));
}

// Dependencies between the kinds of work: Setup writes microphone settings
// that the geometry then reads, and the network reads the geometry of the
// rotors, so each comes in a later block than what it depends on.
TEST(ServeOrder, WorkComesAfterWhatItReads)
{
    auto blockOf = [](UpdateWork work)
    {
        for (const ServeRow& row : kServeOrder)
            if (row.work == work) return row.block;
        return -1;
    };
    int previous = -1;
    for (const ServeRow& row : kServeOrder)
    {
        EXPECT_GE(row.block, previous) << "rows out of block order";
        previous = row.block;
    }
    for (UpdateWork geometry : {UpdateWork::HornMic1Geometry, UpdateWork::HornMic2Geometry,
                                UpdateWork::HornSourceGeometry, UpdateWork::DrumMicGeometry,
                                UpdateWork::DrumSourceGeometry})
    {
        EXPECT_LT(blockOf(UpdateWork::Setup), blockOf(geometry));
        EXPECT_LT(blockOf(geometry), blockOf(UpdateWork::Network));
    }
    EXPECT_LT(blockOf(UpdateWork::SuspendPreparation), blockOf(UpdateWork::FullReset));
}
} // namespace
