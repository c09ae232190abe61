// A file written just before a kill -9 of the daemon (its upload prepared, not sent), saved again once the
// drive is mounted again, while the start still asks the cloud about what the earlier run left: through the
// real daemon's mount over the fake cloud, the cloud ends with the newer save, and the earlier run's version
// is never sent after it.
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

// How the program saves the file again after the restart.
struct NewerSave {
    const char* name;
    bool throughTemporaryName;  // written to "<name>.part", then renamed over the file; else rewritten in place
};

class NewerSaveAfterKillProcessTest : public DaemonProcessFixture, public ::testing::WithParamInterface<NewerSave> {};

// The user's case: `log5.pdf` created, the daemon killed 1.6 s later (the upload waits its readiness delay),
// the drive connected again, and the program saves the file again at once (through a temporary name and a
// rename over it, or in place); the newer save reaches the cloud while the start's listing of the folder
// is slow (held here until then). The cloud keeps the newer save, and the mount reads it.
TEST_P(NewerSaveAfterKillProcessTest, TheCloudKeepsTheNewerSaveNotTheVersionLeftByTheKilledRun)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(fs::create_directory(mountPath() / "Docs/run"));
    ASSERT_TRUE(eventually([&] { return fs::is_directory(m_base / "cloud/Docs/run"); }));
    // Should the readiness come before the kill, the upload is held unanswered and never stored.
    fakecloud::Fault sent;
    sent.method = "POST", sent.path = "/api/v1/fs-content/Docs/run/log5.pdf", sent.times = 1, sent.hold = true;
    m_cloud->addFault(sent);
    const std::string beforeKill(30'000, 'a');
    const auto file = mountPath() / "Docs/run/log5.pdf";
    ASSERT_TRUE(writeWhole(file, beforeKill)) << std::strerror(errno);
    // Killed as soon as the upload is stored, within its readiness delay (the user's kill came 1.6 s after).
    ASSERT_TRUE(eventually([&] { return preparedUploadsOf("/Docs/run/log5.pdf") == 1; })) << lastLines(allLogs(), 30);
    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    (void)StaleMountRepair::repair(mountPath());
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();

    fakecloud::Fault listing;
    listing.method = "GET", listing.path = "/api/v1/fs/Docs/run", listing.times = 1, listing.hold = true;
    m_cloud->addFault(listing);
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << lastLines(allLogs(), 30);
    const std::string newerSave(34'000, 'b');
    if (GetParam().throughTemporaryName) {
        const auto temporary = mountPath() / "Docs/run/log5.pdf.part";
        ASSERT_TRUE(writeWhole(temporary, newerSave)) << std::strerror(errno);
        std::error_code code;
        fs::rename(temporary, file, code);
        ASSERT_FALSE(code) << code.message();
    } else {
        ASSERT_TRUE(writeWhole(file, newerSave)) << std::strerror(errno);
    }
    EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/run/log5.pdf") == newerSave; }))
        << linesOf(allLogs(), "log5");
    const auto sentBeforeTheStart = uploadsOf("/Docs/run/log5.pdf").size();
    m_cloud->releaseHeldRequests();

    // The start is done once nothing of the path waits any more: by then a resumed version went up.
    EXPECT_TRUE(eventually([&] { return preparedUploadsOf("/Docs/run/") == 0 && handOffJournal().empty(); }))
        << linesOf(allLogs(), "log5");
    ASSERT_TRUE(writeWhole(mountPath() / "Docs/after.txt", "after")) << std::strerror(errno);
    ASSERT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/after.txt") == "after"; }));
    EXPECT_EQ(readFile(m_base / "cloud/Docs/run/log5.pdf").size(), newerSave.size()) << linesOf(allLogs(), "log5");
    EXPECT_EQ(uploadsOf("/Docs/run/log5.pdf").size(), sentBeforeTheStart) << "the killed run's version was sent after the newer save";
    EXPECT_EQ(readFile(file), newerSave);
    endDaemon();
}

INSTANTIATE_TEST_SUITE_P(Saves, NewerSaveAfterKillProcessTest,
                         ::testing::Values(NewerSave{"ThroughATemporaryName", true}, NewerSave{"InPlace", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
