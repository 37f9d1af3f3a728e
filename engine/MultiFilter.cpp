/*
 * Copies each source filter's designed coefficients and saturation settings into a fixed stage,
 * and separately zeroes the stage histories; loading leaves the histories as they are, so call
 * clear when old history must not carry over.
 */
#include "MultiFilter.h"

void MultiFilter::loadStage(int index, const BiquadFilter& filter) noexcept
{
    // An index outside 0..3 is ignored without any report.
    if (index < 0 || index >= kStages) return;
    Stage& s = stages_[index];
    const BiquadCoefficients& c = filter.designed();
    s.b0 = c.b0;
    s.b1 = c.b1;
    s.b2 = c.b2;
    s.a1 = c.a1;
    s.a2 = c.a2;
    s.saturationOn = filter.saturationOn();
    s.saturationK = filter.saturationK();
    s.saturationBias = filter.saturationBias();
}

void MultiFilter::load(const BiquadFilter& f1, const BiquadFilter& f2, const BiquadFilter& f3,
                       const BiquadFilter& f4) noexcept
{
    loadStage(0, f1);
    loadStage(1, f2);
    loadStage(2, f3);
    loadStage(3, f4);
}

void MultiFilter::clear() noexcept
{
    for (Stage& s : stages_)
        s.x1 = s.x2 = s.y1 = s.y2 = 0.0;
}
