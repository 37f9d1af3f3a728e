#pragma once

#include <atomic>

namespace param
{

// A value written by one thread and read by another without ordering: the
// parameter door runs on the host's, the editor's and the audio thread, the
// host reads texts on its user-interface thread. Copyable so a whole
// settings struct can be snapshotted.
template <typename T> class Relaxed
{
  public:
    constexpr Relaxed(T value = T{}) noexcept : value_(value) {}
    Relaxed(const Relaxed& other) noexcept : value_(other.load()) {}
    Relaxed& operator=(const Relaxed& other) noexcept
    {
        store(other.load());
        return *this;
    }
    Relaxed& operator=(T value) noexcept
    {
        store(value);
        return *this;
    }

    operator T() const noexcept { return load(); }
    T load() const noexcept { return value_.load(std::memory_order_relaxed); }
    void store(T value) noexcept { value_.store(value, std::memory_order_relaxed); }
    T exchange(T value) noexcept { return value_.exchange(value, std::memory_order_relaxed); }

  private:
    std::atomic<T> value_;
};

} // namespace param
