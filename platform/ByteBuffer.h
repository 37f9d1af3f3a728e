#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

// An owned run of bytes whose allocation reports failure instead of
// throwing: file and store readers run inside the host's process, where no
// exception may escape.
class ByteBuffer
{
  public:
    // Replaces the content with `size` uninitialised bytes; false (and
    // empty) when memory is short.
    bool allocate(std::size_t size) noexcept
    {
        bytes_.reset(new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]);
        length_ = bytes_ ? size : 0;
        return bytes_ != nullptr;
    }
    void clear() noexcept
    {
        bytes_.reset();
        length_ = 0;
    }

    std::uint8_t* data() noexcept { return bytes_.get(); }
    const std::uint8_t* data() const noexcept { return bytes_.get(); }
    std::size_t size() const noexcept { return length_; }
    std::span<const std::uint8_t> view() const noexcept { return {bytes_.get(), length_}; }

  private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t length_ = 0;
};
