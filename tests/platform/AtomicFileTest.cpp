/*
 * Tests two file helpers against the real file system inside a fresh temporary folder. AtomicFile
 * writes a whole file by renaming a new copy into place, and readWholeFile reads a regular file
 * only up to a size cap. The AtomicFile tests check both the result and the side effects, listing
 * the folder afterwards to show that no temporary file outlives a write, whether it succeeds or
 * fails. An injected rename function forces the last step to fail. Permission tests run through
 * asUnprivilegedUser so that root, which ignores mode bits, does not make them pass by accident.
 */
#include "platform/AtomicFile.h"
#include "platform/WholeFile.h"
#include "tests/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace
{

using testfs::Bytes;
using testfs::TempFolder;

// Replacement rename that always fails, setting errno to EIO; passing it to AtomicFile makes the
// final replacement step fail.
int failingRename(const char*, const char*)
{
    errno = EIO;
    return -1;
}

TEST(AtomicFile, WritesNewFileAndReplacesOldOneLeavingNothingElse)
{
    TempFolder dir;
    const std::string target = dir / "bank.zyw";
    const AtomicFile writer;
    const Bytes first{1, 2, 3, 4, 5, 6};
    const Bytes second{9, 8};

    ASSERT_TRUE(writer.write(target.c_str(), first));
    EXPECT_EQ(testfs::readBytes(target), first);
    ASSERT_TRUE(writer.write(target.c_str(), second)); // shorter: nothing of the old remains
    EXPECT_EQ(testfs::readBytes(target), second);
    // The target is the only entry in the folder, so a successful write leaves no temporary or
    // backup file behind.
    EXPECT_EQ(testfs::entries(dir.path()), std::vector<std::string>{"bank.zyw"});
}

TEST(AtomicFile, FailedRenameKeepsOldFileAndRemovesTemporary)
{
    TempFolder dir;
    const std::string target = dir / "preset.zyl";
    const Bytes old{7, 7, 7};
    testfs::writeBytes(target, old);

    // The 5000 bytes are far more than the 3 old bytes, so any partial overwrite would show in the
    // read-back. The failed rename must keep the old content and delete the temporary file.
    EXPECT_FALSE(AtomicFile(failingRename).write(target.c_str(), Bytes(5000, 1)));
    EXPECT_EQ(testfs::readBytes(target), old);
    EXPECT_EQ(testfs::entries(dir.path()), std::vector<std::string>{"preset.zyl"});
}

TEST(AtomicFile, ReplacedFileKeepsItsPermissionBits)
{
    TempFolder dir;
    const std::string target = dir / "shared.zyl";
    testfs::writeBytes(target, {1});
    ::chmod(target.c_str(), 0640);

    // The replacement is a new file, so this checks that the 0640 mode set on the old file is
    // carried over rather than the default creation mode.
    ASSERT_TRUE(AtomicFile().write(target.c_str(), Bytes{2, 3}));
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(AtomicFile, LinkIsFollowedAndStaysALink)
{
    TempFolder dir;
    const std::string real = dir / "real.zyl";
    const std::string link = dir / "link.zyl";
    testfs::writeBytes(real, {1});
    std::filesystem::create_symlink(real, link);

    // Writing through the link must change real.zyl and leave link.zyl a symlink, not replace the
    // link with a plain file.
    ASSERT_TRUE(AtomicFile().write(link.c_str(), Bytes{4, 5}));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(testfs::readBytes(real), (Bytes{4, 5}));
}

TEST(AtomicFile, RefusedTargetsCreateNothing)
{
    TempFolder dir;
    std::filesystem::create_directory(dir.path() / "folder");
    testfs::writeBytes(dir / "plain", {1});
    const std::string tooLong = dir / (std::string(300, 'n') + ".zyl");
    struct Case
    {
        const char* what;
        std::string path;
    } cases[] = {
        {"a folder as target", dir / "folder"},
        {"a missing folder", dir / "missing/x.zyl"},
        {"a file as folder", dir / "plain/x.zyl"},
        {"a name too long for the file system", tooLong},
        {"an empty path", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // After each refused path, the folder must still hold exactly the two entries made above,
        // so no stray temporary file was left.
        EXPECT_FALSE(AtomicFile().write(c.path.c_str(), Bytes{1, 2}));
        EXPECT_EQ(testfs::entries(dir.path()), (std::vector<std::string>{"folder", "plain"}));
    }
    // A null path is refused with false, like the bad paths above.
    EXPECT_FALSE(AtomicFile().write(nullptr, Bytes{1}));
}

TEST(AtomicFile, UnwritableFolderOrFileKeepsOldContent)
{
    TempFolder dir;
    const std::filesystem::path locked = dir.path() / "locked";
    std::filesystem::create_directory(locked);
    const std::string inLocked = (locked / "a.zyl").string();
    const std::string readOnly = dir / "ro.zyl";
    testfs::writeBytes(inLocked, {1, 2});
    testfs::writeBytes(readOnly, {3, 4});
    ::chmod(inLocked.c_str(), 0666); // writable in place, but the folder is not
    ::chmod(locked.c_str(), 0555);
    ::chmod(readOnly.c_str(), 0444);

    // Both writes must return false: one needs a new entry in the 0555 folder, and the other
    // targets a 0444 file. Afterwards each file keeps its old bytes and the locked folder gains no
    // temporary.
    EXPECT_TRUE(testfs::asUnprivilegedUser(
        [&]
        {
            return !AtomicFile().write(inLocked.c_str(), Bytes{9}) &&
                   !AtomicFile().write(readOnly.c_str(), Bytes{9});
        }));
    EXPECT_EQ(testfs::readBytes(inLocked), (Bytes{1, 2}));
    EXPECT_EQ(testfs::readBytes(readOnly), (Bytes{3, 4}));
    EXPECT_EQ(testfs::entries(locked), std::vector<std::string>{"a.zyl"});
}

TEST(WholeFile, ReadsExactlyTheFileUpToTheCap)
{
    TempFolder dir;
    const std::string path = dir / "f";
    const Bytes content{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    testfs::writeBytes(path, content);

    ByteBuffer out;
    // A cap equal to the 10-byte size passes. With a cap of 9 the read fails and out is emptied
    // rather than left holding 9 truncated bytes.
    ASSERT_TRUE(readWholeFile(path.c_str(), content.size(), out));
    EXPECT_EQ(Bytes(out.data(), out.data() + out.size()), content);
    EXPECT_FALSE(readWholeFile(path.c_str(), content.size() - 1, out));
    EXPECT_EQ(out.size(), 0u);

    testfs::writeBytes(path, {});
    // An empty file is a successful read of zero bytes, not a failure.
    EXPECT_TRUE(readWholeFile(path.c_str(), 10, out));
    EXPECT_EQ(out.size(), 0u);
}

TEST(WholeFile, ReadOnlyFileIsRead)
{
    TempFolder dir;
    const std::string path = dir / "ro.zyl";
    testfs::writeBytes(path, {5, 6, 7});
    ::chmod(path.c_str(), 0444);
    // The 0444 file is read as an unprivileged user, so the read must succeed without write
    // access.
    EXPECT_TRUE(testfs::asUnprivilegedUser(
        [&]
        {
            ByteBuffer out;
            return readWholeFile(path.c_str(), 100, out) && out.size() == 3 && out.data()[2] == 7;
        }));
}

TEST(WholeFile, AnythingButARegularFileIsRefused)
{
    TempFolder dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = dir / "missing";
    const std::string folder = dir.path().string();
    // A FIFO, a missing path, a directory and the empty path must each return false.
    for (const std::string& path : {fifo, missing, folder, std::string()})
    {
        SCOPED_TRACE(path);
        ByteBuffer out;
        EXPECT_FALSE(readWholeFile(path.c_str(), 1 << 20, out)); // the FIFO must not block
    }
}

} // namespace
