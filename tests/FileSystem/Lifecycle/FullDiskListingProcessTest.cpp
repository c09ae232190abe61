// The real daemon with its application-support folder on a small disk that the test fills, through a real
// mount over the fake cloud: a folder listed for the first time while no row of its listing can be stored
// lists its files, and each listed file answers stat() with its size and opens, its bytes read or ENOSPC
// where they cannot be kept, never "No such file or directory"; once room returns the files read whole, also
// when the kernel kept nothing of them. A file opened for writing whose local copy finds no room answers
// ENOSPC, and opens and appends once room returns.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/SmallDiskProcessFixture.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace daemonprocess;

class FullDiskListingProcessTest : public SmallDiskProcessFixture {
protected:
    // As the user's disk: room for the daemon's start, and little enough to fill at once.
    static constexpr std::uint64_t kDisk = 64 << 20;

    struct File {
        std::string name;
        std::string contents;
    };

    void SetUp() override
    {
        SmallDiskProcessFixture::SetUp();
        if (HasFatalFailure())
            return;
        fs::create_directories(m_base / "cloud/Docs/Fresh");
        for (const auto& file : m_files)
            writeCloudFile("Docs/Fresh/" + file.name, file.contents);
        m_cloud->rescan();
        mountSmallDisk(kDisk);
    }

    // The file's bytes read through the mount, or the error number of its stat, open or read.
    struct Read {
        int error = 0;
        std::string contents;
    };
    Read readThroughMount(const fs::path& path) const
    {
        Read read;
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            return {errno, {}};
        char buffer[64 << 10];
        for (;;) {
            const auto count = ::read(fd, buffer, sizeof buffer);
            if (count < 0) {
                read.error = errno;
                break;
            }
            if (count == 0)
                break;
            read.contents.append(buffer, static_cast<std::size_t>(count));
        }
        ::close(fd);
        return read;
    }

    static void dropKernelCache(const fs::path& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            return;
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }

    const std::vector<File> m_files{{"f1.txt", "first file"}, {"Large.bin", bigContents()}};
};

}  // namespace

// The user's case: data/ on a full disk, a cloud folder never listed before. `ls -la` printed each file as
// "?????????" with "No such file or directory", and stat and cat failed the same way until seconds after
// room came back.
TEST_F(FullDiskListingProcessTest, FilesOfAFolderListedFirstOnAFullDiskAnswerAndOpen)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    // The folder's own record is stored with its parent's listing, before the disk fills.
    ASSERT_TRUE(list(mountPath() / "Docs").contains("Fresh"));
    ASSERT_TRUE(m_disk->fill());

    std::set<std::string> expected;
    for (const auto& file : m_files)
        expected.insert(file.name);
    ASSERT_EQ(list(mountPath() / "Docs/Fresh"), expected);
    for (const auto& file : m_files) {
        const auto path = mountPath() / "Docs/Fresh" / file.name;
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0) << file.name << ": " << std::strerror(errno);
        EXPECT_TRUE(S_ISREG(status.st_mode)) << file.name;
        EXPECT_EQ(static_cast<std::size_t>(status.st_size), file.contents.size()) << file.name;
        // Its bytes, or the full disk's error where they cannot be kept.
        const auto read = readThroughMount(path);
        if (read.error)
            EXPECT_EQ(read.error, ENOSPC) << file.name << ": " << std::strerror(read.error) << "\n" << linesOf(allLogs(), file.name);
        else
            EXPECT_TRUE(read.contents == file.contents) << file.name << " read " << read.contents.size() << " bytes";
    }

    m_disk->free();
    for (const auto& file : m_files) {
        // What the kernel kept of the reads above goes, as under memory pressure: these reads reach the
        // daemon, whose downloads now succeed.
        dropKernelCache(mountPath() / "Docs/Fresh" / file.name);
        const auto read = readThroughMount(mountPath() / "Docs/Fresh" / file.name);
        EXPECT_EQ(read.error, 0) << file.name << ": " << std::strerror(read.error) << "\n" << linesOf(allLogs(), file.name);
        EXPECT_TRUE(read.contents == file.contents) << file.name << " read " << read.contents.size() << " bytes";
    }
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << lastLines(allLogs(), 40);
}

// The user's case: FreshA/f1.txt listed while the disk was full, no local copy of it, its folder's local
// folder made earlier. open(O_WRONLY|O_APPEND) answered EIO, which a program cannot tell from a broken
// service; the daemon logged "Cannot write a download: No space left on device".
TEST_F(FullDiskListingProcessTest, AppendToACloudFileWithoutCopyOnAFullDiskAnswersNoSpaceThenAppendsWithRoom)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(list(mountPath() / "Docs").contains("Fresh"));
    ASSERT_TRUE(m_disk->fill());
    ASSERT_TRUE(list(mountPath() / "Docs/Fresh").contains("f1.txt"));
    // A folder made in it while there was room: the folder's local folder is there, and no copy whose
    // room a download could take.
    m_disk->free();
    ASSERT_EQ(::mkdir((mountPath() / "Docs/Fresh/Made").c_str(), 0755), 0) << std::strerror(errno);
    ASSERT_TRUE(m_disk->fill());
    const auto path = mountPath() / "Docs/Fresh/f1.txt";

    const int refused = ::open(path.c_str(), O_WRONLY | O_APPEND);
    const int refusal = errno;
    if (refused >= 0)
        ::close(refused);
    EXPECT_LT(refused, 0) << "the open found room on a full disk";
    EXPECT_EQ(refusal, ENOSPC) << std::strerror(refusal) << "\n" << linesOf(allLogs(), "f1.txt");

    m_disk->free();
    const std::string appended = " and more";
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0) << std::strerror(errno) << "\n" << linesOf(allLogs(), "f1.txt");
    EXPECT_EQ(::write(fd, appended.data(), appended.size()), static_cast<ssize_t>(appended.size())) << std::strerror(errno);
    EXPECT_EQ(::close(fd), 0) << std::strerror(errno);
    const std::string expected = m_files.front().contents + appended;
    EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/Fresh/f1.txt") == expected; }))
        << "the cloud holds \"" << readFile(m_base / "cloud/Docs/Fresh/f1.txt") << "\"\n" << linesOf(allLogs(), "f1.txt");
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << lastLines(allLogs(), 40);
}
