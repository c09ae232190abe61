// A written file whose descriptor was closed but whose open was never released, the daemon killed before
// the release: the open never ended (a duplicate descriptor could still write), so the next daemon does
// not upload the copy over the cloud's version but keeps it in the desktop folder of cancelled uploads and
// tells the user; a file released before the kill still reaches the cloud. The real daemon, a real mount,
// the fake cloud; a dup() of the descriptor holds the open, so the kill lands between the flush and the
// release.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include <gtest/gtest.h>

#include "FileSystem/Lifecycle/DaemonLaunch.h"
#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"

namespace {

using namespace daemonprocess;

// Closes the descriptors it holds when it goes (also when a test fails half-way).
struct Descriptors {
    std::vector<int> fds;
    ~Descriptors()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    int add(int fd)
    {
        fds.push_back(fd);
        return fd;
    }
    void closeAll()
    {
        for (int& fd : fds)
            if (fd >= 0)
                (void)::close(std::exchange(fd, -1));  // the daemon is gone: the error does not matter
    }
};

class FlushHandOffProcessTest : public DaemonProcessFixture {
protected:
    // The drive's folder in the desktop folder of cancelled uploads (the home's "Desktop").
    fs::path cancelledUploads() const { return m_base / "home/Desktop/Orvane Cancelled Uploads" / kDriveName; }

    // Opens the file in the mount, writes `contents` in two positional writes, keeps a duplicate and
    // closes the first descriptor: the open's flush has been answered, its release has not been sent.
    void writeAndCloseOneOfTwo(Descriptors& held, const std::string& relative, int flags, const std::string& contents)
    {
        int fd = ::open((mountPath() / relative).c_str(), flags, 0644);
        ASSERT_GE(fd, 0) << relative << ": " << std::strerror(errno);
        const auto half = contents.size() / 2;
        ASSERT_EQ(::pwrite(fd, contents.data(), half, 0), static_cast<ssize_t>(half));
        ASSERT_EQ(::pwrite(fd, contents.data() + half, contents.size() - half, static_cast<off_t>(half)),
                  static_cast<ssize_t>(contents.size() - half));
        ASSERT_GE(held.add(::dup(fd)), 0);
        ASSERT_EQ(::close(fd), 0);
    }
};

TEST_F(FlushHandOffProcessTest, AWrittenFileWhoseReleaseNeverReachedTheKilledDaemonIsKeptFromTheCloudAfterTheRestart)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());

    // A file closed as usual: flushed, then released and uploaded once; its note is replaced by the upload.
    const std::string closed = "closed and released";
    { std::ofstream(mountPath() / "Docs/closed.txt", std::ios::binary) << closed; }
    ASSERT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/closed.txt") == closed; }));
    ASSERT_TRUE(eventually([&] { return !handOffJournal().contains("/Docs/closed.txt"); }));

    // A new file and an existing one replaced, each still open through a duplicate descriptor.
    const std::string created = bigContents().substr(0, 64 * 1024);  // one regular upload
    const std::string replaced = "replaced through an open the daemon never saw released";
    Descriptors held;
    writeAndCloseOneOfTwo(held, "Docs/flushed-new.bin", O_CREAT | O_WRONLY | O_TRUNC, created);
    ASSERT_FALSE(HasFatalFailure());
    writeAndCloseOneOfTwo(held, "Docs/a.txt", O_WRONLY | O_TRUNC, replaced);
    ASSERT_FALSE(HasFatalFailure());
    // close() returned: the notes are on disk. Nothing was handed over (no release came).
    auto journal = handOffJournal();
    EXPECT_TRUE(journal.contains("/Docs/flushed-new.bin")) << linesOf(allLogs(), "flushed-new");
    EXPECT_TRUE(journal.contains("/Docs/a.txt"));
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/flushed-new.bin"));
    EXPECT_EQ(uploadsOf("/Docs/a.txt").size(), 0u);

    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    held.closeAll();

    startChild(arguments());
    ASSERT_TRUE(m_application->waitFor(
        [](const std::vector<FakeApplicationIPC::Call>& calls) { return mountedCount(calls) == 2; }, kWait))
        << readFile(m_base / "daemon.out");
    EXPECT_TRUE(eventually([&] { return readFile(cancelledUploads() / "Docs/flushed-new.bin") == created; }))
        << "the new file is not in the cancelled uploads\n" << linesOf(allLogs(), "flushed-new");
    EXPECT_TRUE(eventually([&] { return readFile(cancelledUploads() / "Docs/a.txt") == replaced; }))
        << "the replaced file is not in the cancelled uploads\n" << linesOf(allLogs(), "a.txt");
    EXPECT_TRUE(eventually([&] { return handOffJournal().empty(); }));
    // The user is told once the start's resume has dealt with what the killed run left.
    EXPECT_TRUE(eventually([&] { return !m_application->callsOf("filesystem_user_notification").empty(); }));
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/flushed-new.bin"));
    EXPECT_EQ(readFile(m_base / "cloud/Docs/a.txt"), "hello world");
    EXPECT_EQ(readFile(mountPath() / "Docs/a.txt"), "hello world");
    EXPECT_EQ(uploadsOf("/Docs/flushed-new.bin").size(), 0u);
    EXPECT_EQ(uploadsOf("/Docs/a.txt").size(), 0u);
    EXPECT_EQ(uploadsOf("/Docs/closed.txt").size(), 1u);
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

// SIGTERM while written files are still open (one flushed through a closed duplicate, one never flushed):
// the busy volume is detached, its session ends after a short grace, and the daemon ends well within the
// time a shutdown is given; the programs' further writes fail. What the opens wrote never replaces the
// cloud's version: the next start keeps it in the cancelled uploads and tells the user.
TEST_F(FlushHandOffProcessTest, ASigtermWhileWrittenFilesAreOpenEndsTheDaemonAndKeepsWhatTheyWrote)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        std::string file;
        int flags;
        std::string contents;
        bool flushed;  // a duplicate was closed: the flush came, the release did not
    };
    const std::vector<Case> cases = {
        {"Docs/open-new.bin", O_CREAT | O_WRONLY | O_TRUNC, bigContents().substr(0, 64 * 1024), true},
        {"Docs/a.txt", O_WRONLY | O_TRUNC, "replaced through an open still held at the end", false},
    };
    Descriptors held;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.file);
        if (test.flushed) {
            writeAndCloseOneOfTwo(held, test.file, test.flags, test.contents);
            ASSERT_FALSE(HasFatalFailure());
            continue;
        }
        int fd = held.add(::open((mountPath() / test.file).c_str(), test.flags, 0644));
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ASSERT_EQ(::write(fd, test.contents.data(), test.contents.size()), static_cast<ssize_t>(test.contents.size()));
    }

    const auto signalled = std::chrono::steady_clock::now();
    signalChild(SIGTERM);
    const auto code = waitForExit(kWait);
    const auto took = std::chrono::steady_clock::now() - signalled;
    ASSERT_EQ(code, 0) << readFile(m_base / "daemon.out");
    // A daemon held by the busy volume would end only when its shutdown time is up.
    EXPECT_LT(took, daemonlifecycle::DaemonLaunch::kShutdownTimeout / 2) << "the daemon ended " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                         << " ms after SIGTERM";
    for (int fd : held.fds)
        EXPECT_LT(::write(fd, "x", 1), 0) << "a write reached the ended volume";
    held.closeAll();

    startChild(arguments());
    ASSERT_TRUE(m_application->waitFor(
        [](const std::vector<FakeApplicationIPC::Call>& calls) { return mountedCount(calls) == 2; }, kWait))
        << readFile(m_base / "daemon.out");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.file);
        EXPECT_TRUE(eventually([&] { return readFile(cancelledUploads() / test.file) == test.contents; }))
            << linesOf(allLogs(), test.file);
        EXPECT_EQ(uploadsOf("/" + test.file).size(), 0u);
    }
    // The user is told of the files kept aside; the notification may come after the files show there.
    EXPECT_TRUE(m_application->waitFor(
        [](const std::vector<FakeApplicationIPC::Call>& calls) {
            return std::any_of(calls.begin(), calls.end(),
                               [](const auto& call) { return call.method == "filesystem_user_notification"; });
        },
        kWait));
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/open-new.bin"));
    EXPECT_EQ(readFile(m_base / "cloud/Docs/a.txt"), "hello world");
    EXPECT_TRUE(eventually([&] { return handOffJournal().empty(); }));
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

// A file renamed while still open, then the daemon killed before the release: its note followed the
// rename, so the next daemon keeps the copy under the new name in the cancelled uploads (a new file and a
// replaced one); the cloud holds no part of what the open wrote.
TEST_F(FlushHandOffProcessTest, AFileRenamedWhileOpenIsKeptUnderItsNewNameAfterAKill)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        std::string written;
        std::string renamed;
        int flags;
        std::string contents;
    };
    const std::vector<Case> cases = {
        {"Docs/open-new.bin", "Docs/open-new-renamed.bin", O_CREAT | O_WRONLY | O_TRUNC, bigContents().substr(0, 64 * 1024)},
        {"Docs/a.txt", "Docs/a-renamed.txt", O_WRONLY | O_TRUNC, "replaced, then renamed while open"},
    };
    Descriptors held;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.written);
        writeAndCloseOneOfTwo(held, test.written, test.flags, test.contents);
        ASSERT_FALSE(HasFatalFailure());
        std::error_code error;
        fs::rename(mountPath() / test.written, mountPath() / test.renamed, error);
        ASSERT_FALSE(error) << error.message();
        auto journal = handOffJournal();
        EXPECT_TRUE(journal.contains("/" + test.renamed)) << ::testing::PrintToString(journal);
        EXPECT_FALSE(journal.contains("/" + test.written)) << ::testing::PrintToString(journal);
    }

    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    held.closeAll();

    startChild(arguments());
    ASSERT_TRUE(m_application->waitFor(
        [](const std::vector<FakeApplicationIPC::Call>& calls) { return mountedCount(calls) == 2; }, kWait))
        << readFile(m_base / "daemon.out");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.renamed);
        EXPECT_TRUE(eventually([&] { return readFile(cancelledUploads() / test.renamed) == test.contents; }))
            << linesOf(allLogs(), test.renamed);
        EXPECT_FALSE(fs::exists(cancelledUploads() / test.written));
        EXPECT_FALSE(fs::exists(m_base / "cloud" / test.written));
        EXPECT_NE(readFile(m_base / "cloud" / test.renamed), test.contents);
        EXPECT_EQ(uploadsOf("/" + test.renamed).size(), 0u);
    }
    EXPECT_TRUE(eventually([&] { return handOffJournal().empty(); }));
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

// A writer cut off by the daemon's death: what it wrote never replaces the cloud's version. The partial copy is kept in the desktop folder of cancelled uploads and
// the user is told; the cloud's file stays whole and reads whole through the next daemon's mount. A file
// whose open was released before the kill and whose upload had not gone through still reaches the cloud.
TEST_F(FlushHandOffProcessTest, AWriterCutOffByTheDaemonsDeathNeverReplacesTheCloudsFile)
{
    std::string original(8 * 1024 * 1024, '\0');
    for (size_t index = 0; index < original.size(); ++index)
        original[index] = static_cast<char>((index * 131) % 253);
    writeCloudFile("Docs/big.bin", original);
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(fs::file_size(mountPath() / "Docs/big.bin"), original.size());

    // Released before the kill, its upload held by the cloud: it is sent again by the next daemon.
    const std::string released = "released before the end, not yet sent";
    fakecloud::Fault held;
    held.method = "POST";
    held.path = "/api/v1/fs-content/Docs/released.txt";
    held.hold = true;
    held.status = 500;
    m_cloud->addFault(held);
    { std::ofstream(mountPath() / "Docs/released.txt", std::ios::binary) << released; }
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << linesOf(allLogs(), "released.txt");

    // The 8 MiB file overwritten, the daemon killed after 1 MiB.
    int fd = ::open((mountPath() / "Docs/big.bin").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string piece(64 * 1024, 'p');
    for (int count = 0; count < 16; ++count)
        ASSERT_EQ(::write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    (void)::close(fd);  // the daemon is gone: the error does not matter
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();

    startChild(arguments());
    ASSERT_TRUE(m_application->waitFor(
        [](const std::vector<FakeApplicationIPC::Call>& calls) { return mountedCount(calls) == 2; }, kWait))
        << readFile(m_base / "daemon.out");
    EXPECT_TRUE(eventually([&] { return readFile(cancelledUploads() / "Docs/big.bin") == std::string(1024 * 1024, 'p'); }))
        << "the partial is not in the cancelled uploads\n" << linesOf(allLogs(), "big.bin");
    EXPECT_TRUE(eventually([&] { return !m_application->callsOf("filesystem_user_notification").empty(); }));
    EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/released.txt") == released; }))
        << "the released file never reached the cloud\n" << linesOf(allLogs(), "released.txt");
    EXPECT_TRUE(eventually([&] { return handOffJournal().empty(); })) << ::testing::PrintToString(handOffJournal());
    EXPECT_TRUE(uploadsOf("/Docs/big.bin").empty()) << "the partial was sent";
    EXPECT_TRUE(readFile(m_base / "cloud/Docs/big.bin") == original) << "the cloud's file was replaced";
    EXPECT_TRUE(readFile(mountPath() / "Docs/big.bin") == original) << "the mount reads something else";
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

}  // namespace
