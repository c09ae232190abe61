// The daemon's application-support folder (its databases, logs, cache copies and upload cache) on a small
// disk that the test fills up, through a real mount over the fake cloud: cache copies of files read
// earlier give their room back when a store finds none.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/support/FilesBelow.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace daemonprocess;

// The errors the calls on one file answered, in order (none when all succeeded).
struct Answers {
    std::vector<int> errors;
    std::string text() const
    {
        std::string out;
        for (int error : errors)
            out += std::string(error ? std::strerror(error) : "ok") + "; ";
        return out;
    }
};

class FullDiskProcessTest : public DaemonProcessFixture {
protected:
    // 48 MiB: room for the file system's journal and the daemon's start, and little enough to fill at once.
    static constexpr std::uint64_t kDisk = 48 << 20;

    void SetUp() override
    {
        DaemonProcessFixture::SetUp();
        if (HasFatalFailure())
            return;
        fs::create_directories(m_base / "cloud/Documents");
        m_cloud->rescan();
        // On a disk where every folder and file takes blocks, as the user's does.
        m_disk = SmallDisk::mountOn(m_base / "data", diskSize(), SmallDisk::Kind::blocks);
        if (!m_disk)
            GTEST_SKIP() << "needs a loop mount (root)";
    }
    void TearDown() override
    {
        stopChild();
        (void)StaleMountRepair::repair(mountPath());
        m_disk.reset();
        DaemonProcessFixture::TearDown();
    }
    virtual std::uint64_t diskSize() const { return kDisk; }

    // Writes `bytes` into a new file of the mount as cp does (create, write in 128 KiB pieces, close) and
    // gives every failure's errno, the close's included.
    Answers copyNewFile(const fs::path& path, std::size_t bytes) const
    {
        Answers answers;
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0) {
            answers.errors.push_back(errno);
            return answers;
        }
        const std::string piece(128 << 10, 'c');
        for (std::size_t done = 0; done < bytes;) {
            auto written = ::write(fd, piece.data(), std::min(piece.size(), bytes - done));
            if (written < 0) {
                answers.errors.push_back(errno);
                break;
            }
            done += static_cast<std::size_t>(written);
        }
        if (::close(fd) != 0)
            answers.errors.push_back(errno);
        return answers;
    }
    bool inCloud(const std::string& relative) const
    {
        std::error_code code;
        return fs::exists(m_base / "cloud" / relative, code);
    }

    std::unique_ptr<SmallDisk> m_disk;
};

}  // namespace

namespace {

class FullDiskCacheProcessTest : public FullDiskProcessTest {
protected:
    static constexpr std::uint64_t kLargeDisk = 72 << 20;
    std::uint64_t diskSize() const override { return kLargeDisk; }
};

std::string patterned(size_t size, char seed)
{
    std::string contents(size, '\0');
    for (size_t index = 0; index < size; ++index)
        contents[index] = static_cast<char>(seed + (index * 31 + index / 4096) % 23);
    return contents;
}

}  // namespace

TEST_F(FullDiskCacheProcessTest, ACopyOfAFileReadWholeThatNoOpenHoldsGivesItsRoomToAStoreThatFindsNone)
{
    const auto contents = patterned(40 << 20, 'k');
    writeCloudFile("Documents/large.bin", contents);
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(readFile(mountPath() / "Documents/large.bin") == contents);
    // The whole file is kept on the disk, outside the chunk cache, once no open holds it.
    ASSERT_TRUE(eventually([&] { return m_disk->available() < kLargeDisk - (40 << 20); })) << m_disk->available();

    ASSERT_TRUE(m_disk->fill());
    // A read of another file stores its bytes: the copy nobody holds makes room for them.
    EXPECT_TRUE(readFile(mountPath() / "top.bin") == bigContents());
    m_disk->free();
    EXPECT_TRUE(eventually([&] { return m_disk->available() >= kLargeDisk / 2; }))
        << m_disk->available() << " bytes free\n" << linesOf(allLogs(), "pace");
    // The file is read again from the cloud.
    EXPECT_TRUE(readFile(mountPath() / "Documents/large.bin") == contents);
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}
