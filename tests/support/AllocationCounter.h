#pragma once

// Counts the heap allocations (global operator new, every form) that the
// calling thread makes while a counter is alive. One counter per thread at a
// time; the replacement operators live in AllocationCounter.cpp and serve the
// whole test executable.
class AllocationCounter
{
  public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    long count() const;
};
