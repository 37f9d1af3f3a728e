// The counting replacements of the global allocation operators, shared with
// the engine's tests: this executable links them once, from here.
#include "../engine/AllocationCounter.cpp"
