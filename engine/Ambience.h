#pragma once

#include "engine/BiquadFilter.h"

#include <array>
#include <cmath>
#include <vector>

// Path lengths (m) of the early reflections and the low-pass factor of each.
struct RoomTapTable
{
    static constexpr int kTaps = 12;
    std::array<double, kTaps> pathL, pathR;   // processed taps
    std::array<double, kTaps> crossL, crossR; // set up, only normalise the gains
    std::array<double, kTaps> cutoffL,
        cutoffR; // times the main cutoff; L and cross L, R and cross R
};
extern const RoomTapTable kRoomTaps;

// The room around the cabinet: twelve early reflections per channel, each a
// delayed, attenuated and low-passed copy of the microphone mix, then a
// colour pair (peak and low shelf). Runs at the internal (rotor) rate.
//
// Single-threaded: only the engine calls it, on the audio thread. The room
// setters store their value; setupRoom() (run by the update machine behind
// the fade, or by resetRoom) derives the taps from them.
class Ambience
{
  public:
    static constexpr int kTapsPerChannel = RoomTapTable::kTaps;
    static constexpr int kTapCount = 4 * kTapsPerChannel; // L, R, cross L, cross R
    static constexpr int kProcessedTaps = 2 * kTapsPerChannel;
    static constexpr int kRingLength = 65536;

    struct Frame
    {
        double left = 0.0;
        double right = 0.0;
    };

    // Allocates the rings (the only allocation). Starts at 44100 Hz, size 3
    // (room 0.8, virtual 1.0), delay 0.15, cutoff 200 Hz, wet 0, colour 0.5.
    Ambience();

    // Internal rate; invalid rates fall back to 44100 Hz. Re-derives the taps
    // so that the delays in samples match the new rate.
    void setSampleRate(double rateHz);

    // Engine values (see the ...FromValue helpers above); applied by setupRoom.
    void setRoomSize(double factor);
    void setVirtualSize(double factor);
    void setLrDelay(double metres);
    void setMainCutoff(double hz);
    void setCrossCutoff(double factor);

    // Wet level target ("Amount"); the level glides there with 30 ms.
    void setWet(double wet);
    // "Color" c in 0..1: peak 1500 Hz at 12·c - 3 dB, low shelf 350 Hz at -12·c dB.
    void setColour(double c);

    // Tap delays, gains and low-pass coefficients from the settings.
    void setupRoom();
    // Wet snapped to its target, setupRoom, rings and tap states cleared.
    // The colour filters are the engine's to snap and keep their histories.
    void resetRoom();
    // The colour filters jump to their designs.
    void snapColour() noexcept;
    void clearColourHistory(HistoryClear which) noexcept;

    // Once per internal sample: the reflections of the room send, times wet.
    Frame processRoom(double sendL, double sendR) noexcept;
    // The colour pair on each channel.
    Frame colour(Frame room) noexcept;
    Frame process(double sendL, double sendR) noexcept { return colour(processRoom(sendL, sendR)); }

    // Read-back, for the engine and tests. Tap k: 0..11 left, 12..23 right,
    // 24..35 cross left, 36..47 cross right.
    double sampleRate() const { return rateHz_; }
    double roomSize() const { return roomSize_; }
    double virtualSize() const { return virtualSize_; }
    double lrDelay() const { return lrDelayM_; }
    double mainCutoff() const { return mainCutoffHz_; }
    double crossCutoff() const { return crossCutoff_; }
    double wetTarget() const { return wetTarget_; }
    double wet() const { return wet_; }
    double maxPath() const { return maxPathM_; }
    double tapDelaySamples(int k) const { return delayInt_[k] + delayFrac_[k]; }
    double tapGain(int k) const { return tapGain_[k]; }
    double tapCutoffHz(int k) const { return tapCutoffHz_[k]; }
    double tapCoefficient(int k) const { return tapCoeff_[k]; }
    const BiquadFilter& colourPeak() const { return colourPeakL_; }
    const BiquadFilter& colourShelf() const { return colourShelfL_; }

  private:
    void setTap(int k, double pathM, double gainExponent, double cutoffHz);

    // Settings.
    double rateHz_ = 44100.0;
    double roomSize_ = 0.8;
    double virtualSize_ = 1.0;
    double lrDelayM_ = 0.15;
    double mainCutoffHz_ = 200.0;
    double crossCutoff_ = 0.0;
    double wetTarget_ = 0.0;

    // Derived.
    double wetCoeff_ = 0.0;
    double maxPathM_ = 1.0;
    std::array<int, kTapCount> delayInt_{};
    std::array<double, kTapCount> delayFrac_{};
    std::array<double, kTapCount> tapGain_{};
    std::array<double, kTapCount> tapCutoffHz_{};
    std::array<double, kTapCount> tapCoeff_{};
    BiquadFilter colourPeakL_, colourPeakR_;
    BiquadFilter colourShelfL_, colourShelfR_;

    // Running state.
    std::vector<double> ringL_, ringR_;
    int writeIndex_ = 0;
    std::array<double, kTapCount> tapState_{};
    double wet_ = 0.0;
};
