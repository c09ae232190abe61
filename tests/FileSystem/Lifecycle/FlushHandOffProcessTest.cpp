// A written file whose descriptor was closed but whose open was never released reaches the cloud through
// the next daemon: the close's flush notes it in the upload hand-off journal before close() returns, so a
// daemon killed before the kernel's release arrives loses nothing. The real daemon, a real mount, the fake
// cloud; a dup() of the descriptor holds the open, so the kill lands between the flush and the release.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include <gtest/gtest.h>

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

TEST_F(FlushHandOffProcessTest, AWrittenFileWhoseReleaseNeverReachedTheKilledDaemonIsUploadedAfterTheRestart)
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
    // close() returned: the notes are on disk. Nothing was handed over yet (no release came).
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
    EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/flushed-new.bin") == created; }))
        << "the new file never reached the cloud\n" << linesOf(allLogs(), "flushed-new");
    EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/a.txt") == replaced; }))
        << "the replaced file never reached the cloud\n" << linesOf(allLogs(), "a.txt");
    EXPECT_TRUE(eventually([&] { return handOffJournal().empty(); }));
    EXPECT_EQ(uploadsOf("/Docs/flushed-new.bin").size(), 1u);
    EXPECT_EQ(uploadsOf("/Docs/a.txt").size(), 1u);
    EXPECT_EQ(uploadsOf("/Docs/closed.txt").size(), 1u);
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

// A file renamed while still open, then the daemon killed before the release: its note followed the
// rename, so the next daemon uploads it whole under the new name (a new file and a replaced one).
TEST_F(FlushHandOffProcessTest, AFileRenamedWhileOpenArrivesWholeUnderItsNewNameAfterAKill)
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
        EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud" / test.renamed) == test.contents; }))
            << linesOf(allLogs(), test.renamed);
        EXPECT_FALSE(fs::exists(m_base / "cloud" / test.written));
        EXPECT_EQ(uploadsOf("/" + test.renamed).size(), 1u);
    }
    EXPECT_TRUE(eventually([&] { return handOffJournal().empty(); }));
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

}  // namespace
