/*
 * Runs four rotors (horn and drum, each in the full and simple model) over one second of white
 * noise for four passes while an allocation counter is active. Between passes it repeats an update
 * item's steps: mic angle, flip, rate, geometry, filters and state reset. The test passes only if
 * the summed output is finite and the count is zero.
 */
#include "engine/DrumRotor.h"
#include "engine/HornRotor.h"

#include "RotorTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

// Everything a rotor does on the audio thread, including the heavy items the
// engine serves inside its update fade, must work in the buffers sized at
// construction.
TEST(RotorAllocation, ProcessAndUpdateItemsAllocateNothing)
{
    HornRotor hornFull(RotorModel::Full, MotorNoise::Kind::HornRight);
    HornRotor hornSimple(RotorModel::Simple);
    DrumRotor drumFull(RotorModel::Full);
    DrumRotor drumSimple(RotorModel::Simple);
    configureHorn(hornFull, 44100.0);
    configureHorn(hornSimple, 44100.0);
    configureDrum(drumFull, 44100.0);
    configureDrum(drumSimple, 44100.0);
    const std::vector<double> in = whiteNoise(44100, 1.0);

    double sum = 0.0;
    long allocations = 0;
    {
        AllocationCounter counter;
        for (int pass = 0; pass < 4; ++pass)
        {
            for (double x : in)
            {
                sum += hornFull.process(x) + hornSimple.process(x);
                // The drum's low band is read beside its main output, so that path is exercised
                // too.
                sum += drumFull.process(x) + drumFull.lowOutput() + drumSimple.process(x);
                sum += hornFull.noisePlayer()->process() + drumFull.noisePlayer()->process();
            }
            // What an update item does between the passes.
            const double rate = pass % 2 == 0 ? 96000.0 : 44100.0;
            hornFull.setMicAngle(0.1 * pass);
            hornFull.setFlip(pass % 2 == 0 ? -1.0 : 1.0);
            drumFull.setFlip(pass % 2 == 0 ? -1.0 : 1.0);
            for (HornRotor* h : {&hornFull, &hornSimple})
            {
                // Passes 0 and 2 switch to 96000 Hz and passes 1 and 3 back to 44100 Hz, so the
                // rate both rises and falls.
                h->setRotorRate(rate, 1);
                h->updateGeometry();
                h->rebuildFilters();
                h->resetState();
            }
            for (DrumRotor* d : {&drumFull, &drumSimple})
            {
                d->setRotorRate(rate, 2);
                d->updateGeometry();
                d->rebuildFilters();
                d->resetState();
            }
        }
        // The count is taken inside the block, so it covers only the passes and updates.
        allocations = counter.count();
    }
    EXPECT_TRUE(std::isfinite(sum));
    EXPECT_EQ(allocations, 0);
}
