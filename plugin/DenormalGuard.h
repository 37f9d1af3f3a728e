// Flush-to-zero and denormals-are-zero for the lifetime of one object: the
// two audio entries (processReplacing, processDoubleReplacing) hold one for
// each call; processEvents and the control-thread calls run without. The
// add-and-subtract guards of the recursive values (engine/OnePole.h: 1e-12 in
// smoothers and one-poles, 1e-17 in filter sections, 1e-30 in gliding
// sections) keep most tails out of the denormal range, but not every path
// (filter inputs, rate-conversion rings, host input) has one, and a denormal
// costs a hundred cycles on many processors. The mode covers SSE arithmetic
// only (the x87 unit has no such mode). The caller's MXCSR, exception flags
// included, comes back on return: the host's own code may rely on gradual
// underflow.
#pragma once

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

class DenormalGuard
{
  public:
#if defined(__SSE2__)
    // MXCSR bit 15 flushes denormal results to zero, bit 6 reads denormal
    // operands as zero (bit 6 needs SSE2-class hardware).
    static constexpr unsigned kFlushToZero = 1u << 15;
    static constexpr unsigned kDenormalsAreZero = 1u << 6;

    DenormalGuard() noexcept : saved_(_mm_getcsr())
    {
        _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
    }
    ~DenormalGuard()
    {
        _mm_setcsr(saved_);
    }

  private:
    unsigned saved_;
#else
    // Without SSE arithmetic (x87) there is no such mode; the guards of the
    // recursive filters are all there is.
    DenormalGuard() noexcept = default;
#endif

  public:
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;
};
