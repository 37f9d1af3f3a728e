#pragma once

// One stereo output frame of the engine.
struct EngineFrame
{
    double left;
    double right;
};
