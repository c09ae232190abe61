// Uploads left by one run of the daemon and resumed by the next, through the real daemon's mount over the
// fake cloud: a second save of one size in one second queued behind a first whose answer the stop cut off
// reaches the cloud.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "FileSystem/Transfers/Upload/UploadDatabaseMigrator.h"
#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/FileSystem/Lifecycle/WholeWrite.h"

namespace {

using namespace daemonprocess;

class ResumedUploadsProcessTest : public DaemonProcessFixture {
protected:
    // The prepared uploads in the daemon's upload database whose cloud path begins with `prefix`; 0 while
    // there is no database.
    std::size_t preparedUploadsOf(const std::string& prefix) const
    {
        for (const auto& file : filesBelow(m_base / "data")) {
            if (file.filename() != UploadDatabaseMigrator::kFileName)
                continue;
            auto database = SQLiteDatabase::open(file.string(), 0x1 /* read-only */);
            if (!database)
                return 0;
            auto statement = (*database)->prepare("SELECT COUNT(*) FROM PreparedUploads WHERE instr(cloudPath, ?) = 1",
                                                  std::optional<std::string>(prefix));
            if (!statement)
                return 0;
            auto rows = (*statement)->rows<std::int64_t>([](sqlite3_stmt* row) { return sqlite3_column_int64(row, 0); });
            return rows && !rows->empty() ? static_cast<std::size_t>(rows->front()) : 0;
        }
        return 0;
    }
    void restartAfter(int signal)
    {
        signalChild(signal);
        EXPECT_EQ(waitForExit(kWait), signal == SIGKILL ? 128 + SIGKILL : 0) << lastLines(allLogs(), 40);
        (void)StaleMountRepair::repair(mountPath());
    }
};

// The user's case: a program saves a file of a fixed size twice within one second, the second time while
// the first save's upload has been stored by the service and its answer has not come; then the user logs
// out. Both saves replace the same entry, and the second one was never sent. At the next start the cloud
// ends with the second save.
TEST_F(ResumedUploadsProcessTest, ASecondSaveOfOneSizeInOneSecondReachesTheCloudAfterAStop)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const std::string firstSave = "first save, 1";
    const std::string secondSave = "second save 2";
    fakecloud::Fault held;
    held.method = "POST", held.path = "/api/v1/fs-content/Docs/a.txt", held.times = 1, held.holdAnswer = true;
    m_cloud->addFault(held);
    const auto file = mountPath() / "Docs/a.txt";
    ASSERT_TRUE(writeWhole(file, firstSave)) << std::strerror(errno);
    struct stat first {};
    ASSERT_EQ(::stat(file.c_str(), &first), 0);
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << lastLines(allLogs(), 30);
    ASSERT_EQ(readFile(m_base / "cloud/Docs/a.txt"), firstSave);
    // The second save, a millisecond after the first one's time: in its second.
    struct timespec secondTime = first.st_mtim;
    secondTime.tv_nsec = secondTime.tv_nsec < 999'000'000 ? secondTime.tv_nsec + 1'000'000 : secondTime.tv_nsec - 1'000'000;
    int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::write(fd, secondSave.data(), secondSave.size()), static_cast<ssize_t>(secondSave.size()));
    const struct timespec times[2] = {first.st_atim, secondTime};
    EXPECT_EQ(::futimens(fd, times), 0) << std::strerror(errno);
    ASSERT_EQ(::close(fd), 0);
    ASSERT_TRUE(eventually([&] { return preparedUploadsOf("/Docs/a.txt") == 2; })) << lastLines(allLogs(), 30);

    restartAfter(SIGTERM);
    m_cloud->releaseHeldRequests();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/a.txt") == secondSave; }))
        << readFile(m_base / "cloud/Docs/a.txt") << "\n" << linesOf(allLogs(), "a.txt");
    EXPECT_EQ(readFile(file), secondSave);
    EXPECT_TRUE(eventually([&] { return preparedUploadsOf("/Docs/a.txt") == 0; }));
    endDaemon();
}

}  // namespace
