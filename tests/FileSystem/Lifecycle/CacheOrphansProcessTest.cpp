// What a killed daemon leaves in the drive's cache folder: the partial copy of a file whose writer was
// killed half way belongs to no item and no upload, and the next mount takes it out of the cache (to the
// desktop folder of cancelled uploads); the cache copy of a stored item stays. The real daemon, a real mount, the fake cloud.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/support/FilesBelow.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace daemonprocess;

class CacheOrphansProcessTest : public DaemonProcessFixture {
protected:
    // The drive's cache folder: the folder below ".Cache" that mirrors the cloud ("Docs/a.txt" read once).
    fs::path cacheFolder() const
    {
        for (const auto& file : filesBelow(m_base / "data"))
            if (file.filename() == "a.txt" && file.parent_path().filename() == "Docs" &&
                file.string().find("/.Cache/") != std::string::npos)
                return file.parent_path().parent_path();
        return {};
    }
};

}  // namespace

TEST_F(CacheOrphansProcessTest, ThePartialCopyOfAKilledWriterIsGoneAfterTheNextMount)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(readFile(mountPath() / "Docs/a.txt"), "hello world");
    // The finished download becomes the cache copy after the read was answered.
    ASSERT_TRUE(waitFor([&] { return !cacheFolder().empty(); }, kWait)) << "no cache copy of Docs/a.txt";
    const auto cache = cacheFolder();

    // A copy into the drive that never ends: written, never closed, the daemon killed under it.
    int fd = ::open((mountPath() / "Docs/copy.bin").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string half(512 * 1024, 'p');
    EXPECT_EQ(::write(fd, half.data(), half.size()), static_cast<ssize_t>(half.size()));
    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    (void)::close(fd);  // the daemon is gone: the error does not matter
    ASSERT_TRUE(fs::exists(cache / "Docs/copy.bin"));  // made by the create, whatever the kernel still held

    startChild(arguments());
    ASSERT_TRUE(m_application->waitFor(
        [](const std::vector<FakeApplicationIPC::Call>& calls) { return mountedCount(calls) == 2; }, kWait))
        << readFile(m_base / "daemon.out");
    // No item and no upload: the copy leaves the cache; what the cut-off writer wrote is the user's, kept
    // in the desktop folder of cancelled uploads.
    EXPECT_TRUE(eventually([&] { return !fs::exists(cache / "Docs/copy.bin"); })) << linesOf(allLogs(), "Cache");
    EXPECT_TRUE(eventually([&] {
        return readFile(m_base / "home/Desktop/Orvane Cancelled Uploads" / kDriveName / "Docs/copy.bin") == half;
    })) << linesOf(allLogs(), "copy.bin");
    EXPECT_EQ(readFile(cache / "Docs/a.txt"), "hello world");
    EXPECT_EQ(list(mountPath() / "Docs"), (std::set<std::string>{"Sub", "a.txt", "b.txt"}));
    EXPECT_TRUE(handOffJournal().empty());
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/copy.bin"));
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

TEST_F(CacheOrphansProcessTest, TheCopyOfAnUploadUnderWayWhenTheDaemonWasKilledStays)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(readFile(mountPath() / "Docs/a.txt"), "hello world");
    // The finished download becomes the cache copy after the read was answered.
    ASSERT_TRUE(waitFor([&] { return !cacheFolder().empty(); }, kWait)) << "no cache copy of Docs/a.txt";
    const auto cache = cacheFolder();

    // Closed, handed over and prepared: only the engine's store knows the upload once the cloud holds it.
    fakecloud::Fault held;
    held.method = "POST";
    held.path = "/api/v1/fs-content/Docs/held.txt";
    held.status = 503;
    held.hold = true;
    m_cloud->addFault(held);
    const std::string contents = "uploaded only after the restart";
    { std::ofstream(mountPath() / "Docs/held.txt", std::ios::binary) << contents; }
    ASSERT_TRUE(waitFor([&] { return uploadsOf("/Docs/held.txt").size() == 1; }, kWait)) << linesOf(allLogs(), "held");
    ASSERT_TRUE(waitFor([&] { return !handOffJournal().contains("/Docs/held.txt"); }, kWait));
    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();  // the killed daemon's request is refused

    startChild(arguments());
    ASSERT_TRUE(m_application->waitFor(
        [](const std::vector<FakeApplicationIPC::Call>& calls) { return mountedCount(calls) == 2; }, kWait))
        << readFile(m_base / "daemon.out");
    EXPECT_EQ(readFile(cache / "Docs/held.txt"), contents) << linesOf(allLogs(), "Cache");
    EXPECT_TRUE(waitFor([&] { return readFile(m_base / "cloud/Docs/held.txt") == contents; }, kWait))
        << linesOf(allLogs(), "held");
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}
