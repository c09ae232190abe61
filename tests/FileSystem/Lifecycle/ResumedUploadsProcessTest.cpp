// Uploads left by one run of the daemon and resumed by the next, through the real daemon's mount over the
// fake cloud: a second save of one size in one second queued behind a first whose answer the stop cut off
// reaches the cloud; files written just before a kill -9 follow their folders renamed at once after the
// next mount; a file written into a folder the cloud removed behind the drive is skipped and told, not resent.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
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

// The user's case: files written about two seconds before the daemon is killed (their uploads prepared,
// not sent), the drive connected again, and their folders renamed as soon as it is mounted, while the
// start still asks the cloud about what it is to resume (its listing of the first folder is held here, so
// that the renames land in that window every time). Every file reaches the cloud under its folder's new
// name; nothing is sent to the old one.
TEST_F(ResumedUploadsProcessTest, FilesWrittenBeforeAKillFollowTheirFoldersRenamedRightAfterTheNextMount)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    constexpr int kFolders = 6;
    auto folder = [](const char* prefix, int index) { return std::string("Docs/") + prefix + std::to_string(index); };
    for (int index = 0; index < kFolders; ++index)
        ASSERT_TRUE(fs::create_directory(mountPath() / folder("sub-", index)));
    for (int index = 0; index < kFolders; ++index)
        ASSERT_TRUE(eventually([&] { return fs::is_directory(m_base / "cloud" / folder("sub-", index)); }));
    // Should the readiness come before the kill, the upload is held unanswered and never stored.
    for (int index = 0; index < kFolders; ++index) {
        fakecloud::Fault held;
        held.method = "POST", held.path = "/api/v1/fs-content/" + folder("sub-", index) + "/x.txt", held.times = 1, held.hold = true;
        m_cloud->addFault(held);
    }
    for (int index = 0; index < kFolders; ++index)
        ASSERT_TRUE(writeWhole(mountPath() / folder("sub-", index) / "x.txt", "file " + std::to_string(index))) << std::strerror(errno);
    ASSERT_TRUE(eventually([&] { return preparedUploadsOf("/Docs/sub-") == kFolders; })) << lastLines(allLogs(), 30);

    restartAfter(SIGKILL);
    m_cloud->clearFaults();
    fakecloud::Fault listing;
    listing.method = "GET", listing.path = "/api/v1/fs/" + folder("sub-", 0), listing.times = 1, listing.hold = true;
    m_cloud->addFault(listing);
    const auto sentBefore = [&] {
        std::size_t count = 0;
        for (int index = 0; index < kFolders; ++index)
            count += uploadsOf("/" + folder("sub-", index) + "/x.txt").size();
        return count;
    }();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << lastLines(allLogs(), 30);
    for (int index = 0; index < kFolders; ++index) {
        std::error_code code;
        fs::rename(mountPath() / folder("sub-", index), mountPath() / folder("renamed-", index), code);
        EXPECT_FALSE(code) << folder("sub-", index) << ": " << code.message();
    }
    m_cloud->releaseHeldRequests();

    for (int index = 0; index < kFolders; ++index) {
        SCOPED_TRACE(folder("renamed-", index));
        const auto contents = "file " + std::to_string(index);
        EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud" / folder("renamed-", index) / "x.txt") == contents; }))
            << linesOf(allLogs(), "x.txt");
        EXPECT_FALSE(fs::exists(m_base / "cloud" / folder("sub-", index)));
        EXPECT_EQ(readFile(mountPath() / folder("renamed-", index) / "x.txt"), contents);
    }
    std::size_t sentAfter = 0;
    for (int index = 0; index < kFolders; ++index)
        sentAfter += uploadsOf("/" + folder("sub-", index) + "/x.txt").size();
    EXPECT_EQ(sentAfter, sentBefore) << "an upload went to a folder's old name";
    EXPECT_TRUE(eventually([&] { return preparedUploadsOf("/Docs/") == 0; }));
    endDaemon();
}


// A folder removed in the cloud behind the drive (by another client, on the web), then a file written into
// it through the drive, which still lists the folder: the upload's 404 is no success. The file stays on
// the drive, is listed as skipped under its path and the user is told; it is not sent again and again.
TEST_F(ResumedUploadsProcessTest, AFileWrittenIntoAFolderTheCloudRemovedIsSkippedAndTold)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(fs::create_directory(mountPath() / "Docs/gone"));
    ASSERT_TRUE(eventually([&] { return fs::is_directory(m_base / "cloud/Docs/gone"); }));
    EXPECT_TRUE(list(mountPath() / "Docs/gone").empty());
    fs::remove_all(m_base / "cloud/Docs/gone");
    m_cloud->rescan();
    const std::string contents = "written into a removed folder";
    ASSERT_TRUE(writeWhole(mountPath() / "Docs/gone/f.txt", contents)) << std::strerror(errno);

    auto skipped = [](const std::vector<FakeApplicationIPC::Call>& calls) {
        return std::any_of(calls.begin(), calls.end(), [](const auto& call) {
            if (call.method != "upload_didReceiveProgress")
                return false;
            for (const auto& file : call.params.value("skippedFiles", nlohmann::json::object()).value("updated", nlohmann::json::array()))
                if (file.value("path", "") == "/Docs/gone/f.txt")
                    return true;
            return false;
        });
    };
    EXPECT_TRUE(m_application->waitFor(skipped, kWait)) << linesOf(allLogs(), "gone");
    EXPECT_FALSE(m_application->callsOf("filesystem_user_notification").empty());
    // A file written after it goes up: by then the skipped one was sent once only.
    ASSERT_TRUE(writeWhole(mountPath() / "Docs/after.txt", "after")) << std::strerror(errno);
    ASSERT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/after.txt") == "after"; }));
    EXPECT_EQ(uploadsOf("/Docs/gone/f.txt").size(), 1u);
    EXPECT_EQ(readFile(mountPath() / "Docs/gone/f.txt"), contents);
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/gone"));
    endDaemon();
}

}  // namespace
