#pragma once

#include "engine/OnePole.h"

#include <array>
#include <cstdint>

// Update requests: heavy work served behind the fade, in the order of
// kServeOrder below.
enum UpdateFlag : std::uint32_t
{
    kSetupPending = 1u << 0,
    kRoomPending = 1u << 1,
    kGeometryMic1 = 1u << 2,
    kGeometryMic2 = 1u << 3,
    kGeometryHornSource = 1u << 4,
    kGeometryDrumMic = 1u << 5,
    kGeometryDrumSource = 1u << 6,
    kRatesPending = 1u << 7,
    kNetworkPending = 1u << 8,
    kSuspendPending = 1u << 9,
    kResetPending = 1u << 10,

    kAllGeometry = kGeometryMic1 | kGeometryMic2 | kGeometryHornSource | kGeometryDrumMic |
                   kGeometryDrumSource,
    kAllHeavy = (1u << 11) - 1u,
};

// The work behind each update flag.
enum class UpdateWork
{
    SuspendPreparation, // rates from the host, everything cleared for a restart
    FullReset,          // everything rebuilt; covers every flag but the suspend
    Setup,              // the Setup position's settings and level
    Room,               // the room's shape
    HornMic1Geometry,
    HornMic2Geometry,
    HornSourceGeometry,
    DrumMicGeometry,
    DrumSourceGeometry,
    Rates,   // internal rate, filters and coefficients after a CPU-mode change
    Network, // delays and levels of the cross paths
};

// One row of the serve order: the flag, the work it asks for, and the block
// (counted from the first one of an update) that serves it. Rows with the
// same block are served together, so an update of microphone 1 and 2 costs
// one block, not two.
struct ServeRow
{
    UpdateFlag flag;
    UpdateWork work;
    int block;
};

// Suspend first (its preparation must precede the reset that follows a
// resume), then the reset (which covers everything after it), setup and
// room (Setup writes microphone settings whose geometry follows), the two
// horn microphones, the three other rotors, rates, and the network last (it
// reads the geometry of the rotors).
inline constexpr std::array<ServeRow, 11> kServeOrder{{
    {kSuspendPending, UpdateWork::SuspendPreparation, 0},
    {kResetPending, UpdateWork::FullReset, 1},
    {kSetupPending, UpdateWork::Setup, 2},
    {kRoomPending, UpdateWork::Room, 2},
    {kGeometryMic1, UpdateWork::HornMic1Geometry, 3},
    {kGeometryMic2, UpdateWork::HornMic2Geometry, 3},
    {kGeometryHornSource, UpdateWork::HornSourceGeometry, 4},
    {kGeometryDrumMic, UpdateWork::DrumMicGeometry, 4},
    {kGeometryDrumSource, UpdateWork::DrumSourceGeometry, 4},
    {kRatesPending, UpdateWork::Rates, 5},
    {kNetworkPending, UpdateWork::Network, 6},
}};

// The flags one block serves out of `pending`: those of the first row that
// is pending and of the rows sharing its block. 0 when none is pending.
constexpr std::uint32_t nextServedFlags(std::uint32_t pending) noexcept
{
    int block = -1;
    for (const ServeRow& row : kServeOrder)
        if (block < 0 && (pending & row.flag) != 0) block = row.block;
    std::uint32_t flags = 0;
    for (const ServeRow& row : kServeOrder)
        if (row.block == block) flags |= row.flag;
    return flags;
}

// The update machine: idle; fading out to the dry signal; serving one block
// of update work per block at full fade; fading back in.
enum class FadeState
{
    Idle,
    FadingOut,
    Updating,
    FadingIn
};

// The fade level as one block runs it: the audio loop copies it into a local
// and hands the level back at the end. The state cannot change within a
// block, so `moving` holds for all of it.
struct FadeRamp
{
    double level;
    double target;
    double coeff;
    bool moving;

    double step() noexcept
    {
        if (moving) level = smoothTowards(level, target, coeff);
        return level;
    }
};

// The fade state machine of the update work: 0 plays the engine, 1 the dry
// signal. Audio thread only.
class UpdateFade
{
  public:
    // The 20 ms time constant of the fade; the bypass blend shares it.
    static constexpr double kFadeSec = 0.02;

    UpdateFade() noexcept;

    FadeState state() const noexcept { return state_; }
    double level() const noexcept { return level_; }
    double target() const noexcept { return target_; }
    double coefficient() const noexcept { return coeff_; }
    void setHostRate(double hz) noexcept;

    // Block start with heavy work pending: fade out (also from a fade-in, which
    // then reverses from its current level).
    void fadeOutFor(std::uint32_t pendingHeavy) noexcept;
    bool updating() const noexcept { return state_ == FadeState::Updating; }
    // The work is done: fade back in.
    void finishUpdate() noexcept;
    // Back to idle at no fade, as after the start-up.
    void settle() noexcept;

    FadeRamp ramp() const noexcept { return {level_, target_, coeff_, state_ != FadeState::Idle}; }
    void setLevel(double level) noexcept { level_ = level; }

    // End of a block: a fade counts as complete at -30 dB of the remaining
    // distance, and then lands exactly on its end.
    void endBlock() noexcept;

  private:
    FadeState state_ = FadeState::Idle;
    double level_ = 0.0;
    double target_ = 0.0;
    double coeff_ = 0.0;
};
