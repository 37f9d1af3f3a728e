#pragma once

#include "parameters/Relaxed.h"

// The engine-domain values the parameter door derived, kept on the control
// side: the display texts read them, so a text always shows what the engine
// was given. Units are in the names; gains are linear unless named Db.
namespace param
{

struct EngineSettings
{
    // Host parameters.
    Relaxed<double> bypassTarget{0.0}; // 0 effect, 1 dry
    Relaxed<int> cpuMode{0};           // 0 LowCPU, 1 Brilliant
    Relaxed<double> mechGain{0.0};     // level curve of Mech
    Relaxed<double> bottomDb{0.0};
    Relaxed<double> loMidDb{0.0};
    Relaxed<double> loMidQ{1.0};
    Relaxed<double> presenceDb{0.0};
    Relaxed<double> presenceQ{1.0};
    Relaxed<double> topShelfDb{0.0};
    Relaxed<double> inputGain{0.0};
    Relaxed<int> ampType{0}; // 0 Thru, 1 Tube, 2 Solid
    Relaxed<double> driveDb{0.0};
    Relaxed<double> driveGain{1.0};
    Relaxed<double> inverseDriveGain{1.0};
    Relaxed<int> roomSize{1}; // Size 1..5
    Relaxed<double> colourPeakDb{0.0};
    Relaxed<double> colourShelfDb{0.0};
    Relaxed<double> ambienceLevel{0.0};
    Relaxed<double> noiseSend{0.0}; // motor noise into the room
    Relaxed<double> hornSlowRps{0.0};
    Relaxed<double> hornFastRps{0.0};
    Relaxed<double> hornAccelSec{0.0};
    Relaxed<double> hornDecelSec{0.0};
    Relaxed<double> hornMicDistanceM{1.0};
    Relaxed<double> hornHpfHz{0.0}; // 0 = off; before the half-rate limit
    Relaxed<double> hornLevel{0.0};
    Relaxed<double> drumSlowRps{0.0};
    Relaxed<double> drumFastRps{0.0};
    Relaxed<double> drumAccelSec{0.0};
    Relaxed<double> drumDecelSec{0.0};
    Relaxed<double> drumMicDistanceM{0.0};
    Relaxed<double> drumLpfHz{0.0}; // 0 = off; before the half-rate limit
    Relaxed<double> drumLevel{0.0};
    Relaxed<int> midiChannel{0}; // 0 off, 1..16 one channel, 17 every channel

    // Internal settings of the acoustic model.
    Relaxed<double> hornGain{0.0}; // the horn path itself runs at 64 times this
    Relaxed<double> hornMic1AngleTurns{0.0};
    Relaxed<double> hornMic2AngleTurns{0.0};
    Relaxed<double> hornMic2DistanceFactor{0.0}; // mic 2 sits (1 + factor) times as far
    Relaxed<double> hornMic2DistanceM{1.0};
    Relaxed<double> hornMic2Gain{0.0};
    Relaxed<double> hornFmRadiusM{0.0};
    Relaxed<double> hornAttenuation{0.0};
    Relaxed<double> hornLpfCutLowHz{0.0};
    Relaxed<double> hornLpfCutHighHz{0.0};
    Relaxed<double> hornReflectionCoeff{0.0};
    Relaxed<double> hornFlip{1.0}; // +1 or -1
    Relaxed<double> hornReflectionLpfOct{0.0};
    Relaxed<double> drumGain{0.0};
    Relaxed<double> drumMic1AngleTurns{0.0};
    Relaxed<double> drumFmRadiusM{0.0};
    Relaxed<double> drumAttenuation{0.0};
    Relaxed<double> drumReflectionCoeff{0.0};
    Relaxed<int> hornOpenBackMode{0}; // 0, 1 or 2
    Relaxed<double> postDriveGain{0.0};
    Relaxed<double> portToHornGain{0.0};
    Relaxed<double> portToDrumGain{0.0};
    Relaxed<double> drumToHornGain{0.0};
    Relaxed<double> hornToDrumGain{0.0};
    Relaxed<double> unusedNetworkValue{0.0}; // stored for nothing to read
    Relaxed<double> drumFlip{1.0};
    Relaxed<double> drumLpfCutLowHz{0.0};
    Relaxed<double> drumLpfCutHighHz{0.0};
    Relaxed<double> drumReflectionLpfOct{0.0};
    Relaxed<double> hornAttenuationDistanceM{0.0};
    Relaxed<double> drumAttenuationDistanceM{0.0};
    Relaxed<double> hornAttDecayExp{0.0};
    Relaxed<double> drumAttDecayExp{0.0};
    Relaxed<double> hornAmRadiusM{0.0};
    Relaxed<double> drumAmRadiusM{0.0};
    Relaxed<double> hornFilterSaturation{0.0};
    Relaxed<double> earlyReflRoomSize{0.0};
    Relaxed<double> earlyReflVirtualRoomSize{0.0};
    Relaxed<double> earlyReflLrDelay{0.0};
    Relaxed<double> slowSampleGain{0.0}; // level curves of the four noise volumes
    Relaxed<double> fastSampleGain{0.0};
    Relaxed<double> accelSampleGain{0.0};
    Relaxed<double> decelSampleGain{0.0};
    Relaxed<double> earlyReflMainCutoffHz{0.0};
    Relaxed<double> earlyReflCrossCutoff{0.0};
    Relaxed<double> drumFilterSaturation{0.0};
    Relaxed<double> drumStaticCutoffHz{0.0};
    Relaxed<double> hornStaticCutoffHz{0.0};
    Relaxed<double> drumSampleGain{0.0};  // level curve of "Drum Sample Volume"
    Relaxed<double> drumNoiseVolume{0.0}; // that level scaled for the drum player
    Relaxed<double> drumSplitterHz{0.0};
    Relaxed<double> drumLpStaticGain{0.0};
    Relaxed<int> ampOnly{0};
    Relaxed<double> hornAmplitudeClip{0.0};
};

} // namespace param
