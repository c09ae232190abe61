// The real daemon with the user's settings on a real mount, with a folder kept for offline access, over a
// cloud that stops as a stopped server does (the connection held, nothing answered): `cat` of a file in
// the offline folder reads the sync folder's copy, and its read asks the locking engine whether another
// user holds the file's lock, which the engine asks the stalled service. The read waits for that answer a
// few seconds at most, and not at all right after a read in the folder went unanswered.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "FileSystem/ReadPath/Cache/OrvaneFileReadManager.h"
#include "FileSystem/Volume/DesktopSync/DKDesktopSyncVFS.h"
#include "tests/FileSystem/Lifecycle/RelayedDaemonProcessFixture.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace daemonprocess;

// With the user's settings the locking engine's question waits for the URL session's own time-out; a
// read bounded by the lock question's wait ends within it and seconds for a machine kept busy at twice
// its processors, far below that.
constexpr auto kRequestTimeout = std::chrono::duration_cast<std::chrono::seconds>(OrvaneFileReadManager::kDefaultRequestTimeout);
constexpr auto kBoundedRead = DKDesktopSyncVFS::kLockQuestionWait + 10s;
static_assert(kBoundedRead < kRequestTimeout / 2);
// Right after (within CFSWebAPI::kStalledFolderRetryAfter), the folder is marked stalled: a read there
// asks nothing, and ends well within the one question's wait it would otherwise take.
constexpr auto kAtOnce = DKDesktopSyncVFS::kLockQuestionWait;
// How long a `cat` is waited for: longer than one that waits for the service takes.
constexpr auto kCatWait = kRequestTimeout + 30s;

class OfflineReadsProcessTest : public RelayedDaemonProcessFixture {
protected:
    // The drive's sync folder below the daemon's data folder; empty when there is none.
    fs::path syncRoot() const
    {
        for (const auto& entry : entriesBelow(m_base / "data")) {
            std::error_code code;
            if (entry.is_directory(code) && entry.path().filename() == kDriveId &&
                entry.path().parent_path().filename() == ".Sync")
                return entry.path();
        }
        return {};
    }

    // Drops what the kernel keeps of the file's pages, so that the next read asks the file system.
    static void dropPages(const fs::path& file)
    {
        const int fd = ::open(file.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        EXPECT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
        ::close(fd);
    }

    // The real `cat` of the file: its output (none when it did not end within `timeout`).
    static std::optional<std::string> cat(const fs::path& file, std::chrono::milliseconds timeout)
    {
        ChildProcess process("/bin/cat", {file.string()});
        auto line = process.waitForLine([](const std::string&) { return true; }, timeout);
        if (process.waitForExit(timeout) != 0)
            return std::nullopt;
        return line;
    }
};

}  // namespace

// The user's case: a folder synced for offline access with a file in it, the service stops, then `cat` of
// the file (its first read: the engine does not know its lock). It waited the locking engine's whole
// request time-out (60 s); it returns the local copy's bytes within seconds now, and the next `cat` in the
// folder (whose read's question went unanswered) at once.
TEST_F(OfflineReadsProcessTest, ReadsOfAnOfflineFileOnAStoppedCloudReturnTheLocalCopyWithinSeconds)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const auto sync = syncRoot();
    ASSERT_FALSE(sync.empty()) << "no .Sync folder for the drive";
    fs::create_directories(sync / "Docs");
    { std::ofstream(sync / "Docs/offline.txt") << "the local copy\n"; }
    m_application->publish("offline_subscribedPathsUpdated",
                           {{"driveId", kDriveId},
                            {"subscribedPaths", nlohmann::json::array({nlohmann::json{{"path", "/Docs"}, {"status", 1}}})}});
    const auto docs = mountPath() / "Docs";
    ASSERT_TRUE(eventually([&] { return list(docs).count("offline.txt") == 1; }))
        << testing::PrintToString(list(docs)) << lastLines(allLogs(), 40);

    m_relay->stop();
    struct Step {
        const char* what;
        std::chrono::seconds within;
    };
    const Step steps[] = {{"the first cat", kBoundedRead}, {"the next cat, in the stalled folder", kAtOnce}};
    for (const auto& step : steps) {
        dropPages(docs / "offline.txt");
        std::optional<std::string> contents;
        const auto elapsed = timed([&] { contents = cat(docs / "offline.txt", kCatWait); });
        EXPECT_EQ(contents, "the local copy") << step.what << "\n" << lastLines(allLogs(), 40);
        EXPECT_LT(elapsed, step.within) << step.what << " took " << elapsed.count() << " ms (a request time-out is "
                                        << std::chrono::milliseconds(kRequestTimeout).count() << " ms)\n"
                                        << lastLines(allLogs(), 40);
    }
    m_relay->resume();
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << lastLines(allLogs(), 40);
}
