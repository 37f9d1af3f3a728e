#pragma once

#include "BiquadFilter.h"

// Four broad peak bands after the amplifier, at the host rate, in the order
// Presence, LoMid, TopShlf, Bottom. "TopShlf" is a broad peak, not a shelf.
// New gains and Q values glide over 3 ms once the engine has switched the
// bands to gliding (setGliding(true) after the rate is known).
// Single-threaded: the engine applies pending values at a block start and
// runs process on the audio thread.
class Equaliser
{
  public:
    static constexpr double kPresenceHz = 2000.0;
    static constexpr double kLoMidHz = 500.0;
    static constexpr double kTopShelfHz = 4500.0;
    static constexpr double kBottomHz = 80.0;

    // 44100 Hz, every band at 0 dB (Q 0.5 for Presence and LoMid), snap mode.
    Equaliser() noexcept;

    // Invalid rates count as 44100.
    void setSampleRate(double rateHz) noexcept;
    // false: new values take effect at once; true: they glide over 3 ms.
    void setGliding(bool gliding) noexcept;
    // Ends any glide at once.
    void jumpToTarget() noexcept;
    // Clears the band histories (all, or only those that are not finite).
    void clearHistory(HistoryClear which) noexcept;

    // Q of the Presence and LoMid bands: narrower for a cut than for a boost.
    static double bandQ(double gainDb) noexcept { return gainDb <= 0.0 ? 1.0 : 0.7; }

    // Band gain in dB and Q (Presence and LoMid: Q from bandQ of the same gain).
    void setPresence(double gainDb, double q) noexcept;
    void setLoMid(double gainDb, double q) noexcept;
    // The "TopShlf" and "Bottom" settings in dB; the bands get 0.75 of them.
    void setTopShelf(double settingDb) noexcept;
    void setBottom(double settingDb) noexcept;

    inline double process(double x) noexcept
    {
        return bottom_.process(topShelf_.process(loMid_.process(presence_.process(x))));
    }

    const BiquadFilter& presence() const noexcept { return presence_; }
    const BiquadFilter& loMid() const noexcept { return loMid_; }
    const BiquadFilter& topShelf() const noexcept { return topShelf_; }
    const BiquadFilter& bottom() const noexcept { return bottom_; }

  private:
    BiquadFilter presence_;
    BiquadFilter loMid_;
    BiquadFilter topShelf_;
    BiquadFilter bottom_;
};
