// Path depth ordering, file handles by mode with positional reads, and the per-open state.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "FileSystem/Volume/VFS/DKVFSUserData.h"
#include "FileSystem/Volume/VFS/FileHandle.h"
#include "FileSystem/Volume/VFS/PathComparator.h"

namespace {

// Owns one directory under the system's temporary folder for the length of a test and deletes the
// whole tree in its destructor.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-vfs-XXXXXX").string();
        // mkdtemp writes the unique suffix over the X's in place, so it needs the string's own
        // writable buffer.
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TemporaryFolder()
    {
        // With an error_code a failed removal is not thrown; an exception leaving a destructor
        // would end the test program.
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

TEST(PathComparator, OrdersByDepthOnly)
{
    // Component count alone decides: "/a/b" has two against three in "/a/b/c", so it is less.
    // Doubled and trailing slashes add no depth, and "/" and "" both count as zero.
    struct Case {
        const char* path;
        const char* other;
        std::weak_ordering expected;
    } cases[] = {
        {"/a/b", "/a/b/c", std::weak_ordering::less},
        {"/a/b/c", "/x", std::weak_ordering::greater},
        {"/a/b", "/zz/yy", std::weak_ordering::equivalent},
        {"a//b/", "/c/d", std::weak_ordering::equivalent},
        {"/", "", std::weak_ordering::equivalent},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathComparator(c.path, c.other), c.expected) << c.path << " vs " << c.other;
}

TEST(FileHandle, OpensByModeAndReadsAtOffsetsWithoutMovingTheHandle)
{
    TemporaryFolder folder;
    auto file = folder.path() / "f";
    // The unnamed stream is destroyed at the end of this statement, so the ten digits are flushed
    // before a handle opens the file.
    std::ofstream(file) << "0123456789";

    auto reader = FileHandle::fileHandleForMode(0, file);
    ASSERT_TRUE(reader);
    EXPECT_EQ(::fcntl(reader->fileDescriptor(), F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_EQ(FileHandle::fileHandleForMode(1, file)->fileDescriptor() >= 0, true);
    EXPECT_EQ(::fcntl(FileHandle::fileHandleForMode(1, file)->fileDescriptor(), F_GETFL) & O_ACCMODE, O_WRONLY);
    EXPECT_EQ(::fcntl(FileHandle::fileHandleForMode(2, file)->fileDescriptor(), F_GETFL) & O_ACCMODE, O_RDWR);
    EXPECT_EQ(::fcntl(FileHandle::fileHandleForMode(7, file)->fileDescriptor(), F_GETFL) & O_ACCMODE, O_RDWR);
    EXPECT_FALSE(FileHandle::fileHandleForMode(0, folder.path() / "missing"));

    char buffer[8] = {};
    // Length comes before offset: three bytes from offset 4 are "456".
    EXPECT_EQ(reader->atomicReadDataOfLength(3, 4, buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "456");
    // Seeking by zero only reports the position. It is still 0, so the read used its own offset;
    // past the end, at 100, it answers 0 and not an error.
    EXPECT_EQ(::lseek(reader->fileDescriptor(), 0, SEEK_CUR), 0);
    EXPECT_EQ(reader->atomicReadDataOfLength(3, 100, buffer), 0);

    // The duplicate can be closed without taking the descriptor away from reader.
    FileHandle closed(::dup(reader->fileDescriptor()));
    ::close(closed.fileDescriptor());
    // Cleared so that the EBADF below can only come from this read.
    errno = 0;
    EXPECT_EQ(closed.atomicReadDataOfLength(3, 0, buffer), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(FileHandle, UnableToOpenHandleNamesThePath)
{
    Error error = FileHandleError::unableToOpenHandle("/x/y");
    EXPECT_EQ(error.localizedDescription(), "Unable to open handle for path /x/y");
}

TEST(DKVFSUserData, CopiesShareTheDescriptorAndHandleIdButNotReadWrite)
{
    TemporaryFolder folder;
    std::ofstream(folder.path() / "f") << "x";
    DKVFSUserData first;
    DKVFSUserData second;
    EXPECT_NE(first.handleId(), second.handleId());
    EXPECT_EQ(first.handleId().size(), 36u);

    auto handle = std::shared_ptr<FileHandle>(FileHandle::fileHandleForMode(2, folder.path() / "f"));
    DKVFSUserData original(handle, "/f", DKVFSType::desktopSync);
    original.setReadWrite(true);
    original.setEntryId("e1");
    // The copy gets a FileHandle object of its own around the same descriptor number, and its
    // readWrite starts again at false.
    auto copy = original.copy();
    EXPECT_EQ(copy->handleId(), original.handleId());
    EXPECT_EQ(copy->fileDescriptor(), original.fileDescriptor());
    EXPECT_NE(copy->fileHandle(), original.fileHandle());
    EXPECT_FALSE(copy->readWrite());
    EXPECT_EQ(copy->vfsType(), DKVFSType::desktopSync);
    EXPECT_EQ(copy->entryId(), "e1");
    // Saved first, because the copy is gone after the reset. F_GETFD answers -1 for a closed
    // descriptor, which would break the original too.
    int fd = *copy->fileDescriptor();
    copy.reset();
    EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "the copy's handle must not close the descriptor";
}

TEST(DKVFSUserData, DescriptionListsAllElevenKeys)
{
    auto description = nlohmann::json::parse(DKVFSUserData().description());
    for (const char* key : {"fileHandle:", "handleId:", "groupId:", "entryId:", "fileDescriptor:", "fileCreated:",
                            "fileWritten:", "path:", "openedFilePath", "lockFileName:", "firstRead:"})
        EXPECT_TRUE(description.contains(key)) << key;
    // Together with the loop this rules out an extra key. It runs before the indexing below, since
    // operator[] on a mutable json object inserts a missing key.
    EXPECT_EQ(description.size(), 11u);
    EXPECT_EQ(description["groupId:"], "");
}

}  // namespace
