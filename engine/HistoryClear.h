#pragma once

// Which filter histories a reset clears: resets keep the histories (the
// sound continues through them), except a value that is not finite; after an
// overflow the engine clears them all.
enum class HistoryClear
{
    NonFinite,
    All
};
