#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Replaces a file's content so that no reader ever sees a half-written file
// and a failure never costs the old content: the bytes go into a temporary
// file in the same folder, are flushed to disk, and the temporary is renamed
// over the target. On any failure the target is as it was and no temporary
// is left behind. Only a process killed mid-save leaves one; a later save
// of the same target removes it once its writer is certainly gone.
class AtomicFile
{
  public:
    // The last step, replaceable so that tests can make it fail; same
    // contract as std::rename (0 on success).
    using RenameFunction = int (*)(const char* from, const char* to);

    explicit AtomicFile(RenameFunction renameFile = nullptr) noexcept;

    // Control thread. path names the file itself (a symbolic link is
    // followed, so the link stays). An existing target that this process may
    // not write, or that is not a regular file, is refused; a replaced file
    // keeps its permission bits.
    bool write(const char* path, std::span<const std::uint8_t> bytes) const noexcept;

  private:
    RenameFunction renameFile_;
};
