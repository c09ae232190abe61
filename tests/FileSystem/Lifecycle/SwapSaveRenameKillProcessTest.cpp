// An editor's save through a swap name (".name.swp", which the drive keeps on this computer) renamed over a
// file, the file then renamed into another folder, and the daemon killed before the save reached the
// cloud: through the real daemon's mount over the fake cloud with the shipped readiness delay, the next
// start sends the save under the new name, and the cloud and the mount hold it there and nothing under the
// old names, wherever the engine's own record of the rename was at the kill.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "FileSystem/Transfers/Upload/UploadDatabaseMigrator.h"
#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/FileSystem/Lifecycle/WholeWrite.h"

namespace {

using namespace daemonprocess;
using Clock = std::chrono::steady_clock;

// `size` bytes whose values depend on `seed`: two versions that differ everywhere.
std::string bytes(size_t size, int seed)
{
    std::string contents(size, '\0');
    for (size_t index = 0; index < contents.size(); ++index)
        contents[index] = static_cast<char>((index * 131 + static_cast<size_t>(seed) * 17) % 251);
    return contents;
}

int renamed(const fs::path& from, const fs::path& to)
{
    errno = 0;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool appended(const fs::path& path, const std::string& contents)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
    return ::close(fd) == 0 && written;
}

// Where the append's upload is when the save is renamed over the file.
enum class AppendAt {
    waiting,       // its readiness delay
    answerLost,    // sent and stored by the cloud, its answer lost with the kill
    answeredLate,  // sent and stored by the cloud, answered after the rename into the other folder
    uploaded,      // in the cloud
};

struct SwapSaveCase {
    const char* label;
    AppendAt append;
    std::chrono::milliseconds toRename;   // from the save's rename over the file to the rename into the other folder
    std::chrono::milliseconds toKill;     // from that rename to the kill -9
    // The engine's record of the move is not in its database at the kill (a busy disk, or a busy machine
    // whose queues lag): the test holds the database's write lock from the rename to the kill.
    bool moveRecordLate = false;
    // The save reaches the cloud under the new name before the kill (the retry a move to another folder
    // asks for sends it at once); else nothing reaches the cloud from the save on.
    bool saveSent = false;
    friend void PrintTo(const SwapSaveCase& test, std::ostream* out) { *out << test.label; }
};

class SwapSaveRenameKillProcessTest : public DaemonProcessFixture, public ::testing::WithParamInterface<SwapSaveCase> {
protected:
    // A connection to the daemon's upload database holding its write lock until it goes; none when there
    // is no database or the lock cannot be had.
    std::unique_ptr<SQLiteDatabase> lockUploadDatabase() const
    {
        for (const auto& file : filesBelow(m_base / "data")) {
            if (file.filename() != UploadDatabaseMigrator::kFileName)
                continue;
            auto database = SQLiteDatabase::open(file.string());
            if (!database || !(*database)->execute("BEGIN IMMEDIATE"))
                return nullptr;
            return std::move(*database);
        }
        return nullptr;
    }
};

// The user's case ("MoveRecordLateAppendUploaded0_3sThenKill0_9s", on a busy machine): w3/b5.bin appended to
// (63,267 bytes, in the cloud), then saved through .b5.bin.swp (1,180 bytes) renamed over it, renamed 0.3 s
// later to shared/plan4/img6/log4.bin, and the daemon killed 0.9 s after that, nothing of the save sent and
// the engine's record of the rename not yet in its database. The next start sent the save to the old name
// and the cloud and the mount held the appended file in log4.bin. The drive connected again must send the
// save under the new name: the cloud and the mount end with its 1,180 bytes in log4.bin. In another run
// ("SaveSentAppendWaiting0_3sThenKill0_2s") the append (20,646 bytes) was closed 0.13 s before the save,
// the move's retry sent the save at once, and the append's version, left waiting, was sent after it at
// the next start: the cloud and the mount ended with the appended file.
TEST_P(SwapSaveRenameKillProcessTest, TheSaveReachesTheCloudUnderTheNewName)
{
    const auto& test = GetParam();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path run = "Docs/run-7";
    ASSERT_TRUE(fs::create_directories(mountPath() / run / "w3"));
    ASSERT_TRUE(fs::create_directories(mountPath() / run / "shared/plan4/img6"));
    ASSERT_TRUE(eventually([&] { return fs::is_directory(m_base / "cloud" / run / "shared/plan4/img6"); }));
    const auto mount = mountPath() / run;
    const auto cloud = m_base / "cloud" / run;

    // The file as the cloud holds it, then the append.
    const std::string first = bytes(40'000, 1);
    ASSERT_TRUE(writeWhole(mount / "w3/b5.bin", first)) << std::strerror(errno);
    ASSERT_TRUE(eventually([&] { return readFile(cloud / "w3/b5.bin") == first; })) << lastLines(allLogs(), 30);
    const std::string piece = bytes(63'267 - first.size(), 2);
    if (test.append == AppendAt::answerLost || test.append == AppendAt::answeredLate) {
        fakecloud::Fault held;
        held.method = "POST", held.path = "/api/v1/fs-content/" + (run / "w3/b5.bin").string(), held.times = 1;
        held.holdAnswer = true;
        m_cloud->addFault(held);
    }
    ASSERT_TRUE(appended(mount / "w3/b5.bin", piece)) << std::strerror(errno);
    if (test.append == AppendAt::uploaded) {
        ASSERT_TRUE(eventually([&] { return readFile(cloud / "w3/b5.bin").size() == 63'267; })) << lastLines(allLogs(), 30);
    } else if (test.append != AppendAt::waiting) {
        ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << lastLines(allLogs(), 30);
    }

    // Unless the case sends the save, nothing reaches the cloud before the kill from here on, as on the
    // user's busy machine: an upload sent is held unanswered, and refused once the daemon is gone.
    if (!test.saveSent) {
        fakecloud::Fault sent;
        sent.method = "POST", sent.path = "/api/v1/fs-content*", sent.hold = true, sent.status = 503;
        m_cloud->addFault(sent);
    }
    const std::string save = bytes(1'180, 3);
    ASSERT_TRUE(writeWhole(mount / "w3/.b5.bin.swp", save)) << std::strerror(errno);
    ASSERT_EQ(renamed(mount / "w3/.b5.bin.swp", mount / "w3/b5.bin"), 0) << std::strerror(errno);
    const auto saved = Clock::now();
    std::unique_ptr<SQLiteDatabase> locked;
    if (test.moveRecordLate) {
        // The save's version is in the engine's database under the name it was saved as.
        ASSERT_TRUE(eventually([&] { return preparedUploadsOf("/" + (run / "w3/b5.bin").string()) >= 1; })) << lastLines(allLogs(), 30);
        locked = lockUploadDatabase();
        ASSERT_TRUE(locked);
    }
    std::this_thread::sleep_until(saved + test.toRename);
    ASSERT_EQ(renamed(mount / "w3/b5.bin", mount / "shared/plan4/img6/log4.bin"), 0) << std::strerror(errno);
    const auto moved = Clock::now();
    EXPECT_TRUE(readFile(mount / "shared/plan4/img6/log4.bin") == save);
    if (test.append == AppendAt::answeredLate)
        m_cloud->releaseHeldRequests();
    if (test.saveSent) {
        ASSERT_TRUE(eventually([&] { return readFile(cloud / "shared/plan4/img6/log4.bin") == save; })) << lastLines(allLogs(), 30);
    }
    std::this_thread::sleep_until(moved + test.toKill);
    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    locked.reset();  // rolled back: nothing of it was written
    (void)StaleMountRepair::repair(mountPath());
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();

    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(eventually([&] { return readFile(cloud / "shared/plan4/img6/log4.bin") == save; }))
        << readFile(cloud / "shared/plan4/img6/log4.bin").size() << " bytes\n"
        << linesOf(allLogs(), "b5.bin") << linesOf(allLogs(), "log4.bin");
    // The start is done once nothing waits any more.
    EXPECT_TRUE(eventually([&] { return preparedUploadsOf("/" + run.string() + "/") == 0 && handOffJournal().empty(); }))
        << testing::PrintToString(handOffJournal());
    EXPECT_TRUE(readFile(cloud / "shared/plan4/img6/log4.bin") == save) << readFile(cloud / "shared/plan4/img6/log4.bin").size();
    EXPECT_EQ(list(cloud / "w3"), std::set<std::string>{});
    EXPECT_EQ(list(cloud / "shared/plan4/img6"), std::set<std::string>{"log4.bin"});
    EXPECT_EQ(list(mount / "w3"), std::set<std::string>{});
    EXPECT_EQ(list(mount / "shared/plan4/img6"), std::set<std::string>{"log4.bin"});
    EXPECT_TRUE(readFile(mount / "shared/plan4/img6/log4.bin") == save) << readFile(mount / "shared/plan4/img6/log4.bin").size();
    endDaemon();
}

INSTANTIATE_TEST_SUITE_P(
    Timings, SwapSaveRenameKillProcessTest,
    ::testing::Values(SwapSaveCase{"AppendWaiting0_3sThenKill0_1s", AppendAt::waiting, 300ms, 100ms},
                      SwapSaveCase{"AppendWaiting0_3sThenKill0_9s", AppendAt::waiting, 300ms, 900ms},
                      SwapSaveCase{"AppendWaiting0_3sThenKill1_5s", AppendAt::waiting, 300ms, 1500ms},
                      SwapSaveCase{"AppendWaiting1sThenKill0_9s", AppendAt::waiting, 1000ms, 900ms},
                      SwapSaveCase{"AppendAnswerLost0_3sThenKill0_9s", AppendAt::answerLost, 300ms, 900ms},
                      SwapSaveCase{"AppendAnsweredLate0_3sThenKill0_9s", AppendAt::answeredLate, 300ms, 900ms},
                      SwapSaveCase{"AppendUploaded0_3sThenKill0_9s", AppendAt::uploaded, 300ms, 900ms},
                      SwapSaveCase{"MoveRecordLateAppendWaiting0_3sThenKill0_9s", AppendAt::waiting, 300ms, 900ms, true},
                      SwapSaveCase{"MoveRecordLateAppendUploaded0_3sThenKill0_9s", AppendAt::uploaded, 300ms, 900ms, true},
                      SwapSaveCase{"MoveRecordLateAppendUploaded1sThenKill0_1s", AppendAt::uploaded, 1000ms, 100ms, true},
                      SwapSaveCase{"SaveSentAppendWaiting0_3sThenKill0_2s", AppendAt::waiting, 300ms, 200ms, false, true},
                      SwapSaveCase{"SaveSentAppendWaiting0_3sThenKill1_5s", AppendAt::waiting, 300ms, 1500ms, false, true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
