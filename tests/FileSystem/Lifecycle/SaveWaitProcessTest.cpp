// Saves of one file made right after its previous version reached the cloud, through the real daemon's
// mount over the fake cloud: each save replaces the version the drive's own last upload left, so each
// reaches the cloud (none is refused as a change made meanwhile by someone else); and saves made while the
// service holds the file's upload, each of which answers well within the hold; and saves of files whose
// first version has just reached the cloud while the service holds every question about a file's lock.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "Platform/FUSE/GMUserFileSystem.h"
#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/FileSystem/Lifecycle/WholeWrite.h"

namespace {

using namespace daemonprocess;

constexpr int kSaves = 30;
// A save whose version has not reached the cloud in this time never will (its upload was refused).
constexpr auto kUploadWait = 20s;
constexpr int kLostSavesBeforeGivingUp = 3;
// A stalled service: it holds each upload of the file this long before carrying it out.
constexpr auto kHeldFor = 30s;

class SaveWaitProcessTest : public DaemonProcessFixture {
protected:
    SaveWaitProcessTest() { m_cloudOverTLS = true; }

    // Save `save` of the file, alternately as an editor rewriting it in place and as one writing a ".tmp"
    // beside it and renaming that over the file.
    void save(const fs::path& file, int save, const std::string& contents)
    {
        if (save % 2) {
            const fs::path temporary = file.string() + ".tmp";
            ASSERT_TRUE(writeWhole(temporary, contents)) << "save " << save << ": " << std::strerror(errno);
            ASSERT_EQ(::rename(temporary.c_str(), file.c_str()), 0) << "save " << save << ": " << std::strerror(errno);
        } else {
            ASSERT_TRUE(writeWhole(file, contents)) << "save " << save << ": " << std::strerror(errno);
        }
    }

    // The entry id the daemon's metadata holds for the cloud path; empty while it holds none.
    std::string storedEntryId(const std::string& cloudPath) const
    {
        const auto path = metadataDatabase();
        if (path.empty())
            return {};
        auto database = SQLiteDatabase::open(path.string(), 0x1 /* read-only */);
        if (!database)
            return {};
        auto statement = (*database)->prepare("SELECT ItemID FROM FileSystemItems WHERE Path = ?");
        if (!statement || !(*statement)->bind(std::optional<std::string>(cloudPath)))
            return {};
        auto rows = (*statement)->rows<std::string>([](sqlite3_stmt* row) { return SQLiteStatement::text(row, 0).value_or(""); });
        return rows && !rows->empty() ? rows->front() : std::string();
    }
};

// Editors save either by rewriting the file in place or by writing a ".tmp" beside it and renaming it over
// the file: both, alternately, each right after the cloud holds the version before.
TEST_F(SaveWaitProcessTest, EachSaveRightAfterTheLastOneReachedTheCloudReachesItToo)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path file = mountPath() / "Docs" / "report.txt";
    const fs::path cloud = m_base / "cloud/Docs/report.txt";
    ASSERT_TRUE(writeWhole(file, "version 0")) << std::strerror(errno);
    ASSERT_TRUE(eventually([&] { return readFile(cloud) == "version 0"; }, kUploadWait)) << lastLines(allLogs(), 40);
    std::vector<int> lost;
    for (int save = 1; save <= kSaves && static_cast<int>(lost.size()) < kLostSavesBeforeGivingUp; ++save) {
        const std::string contents = "version " + std::to_string(save);
        this->save(file, save, contents);
        ASSERT_FALSE(HasFatalFailure());
        if (!eventually([&] { return readFile(cloud) == contents; }, kUploadWait))
            lost.push_back(save);
    }
    EXPECT_TRUE(lost.empty()) << lost.size() << " saves never reached the cloud, the first is save " << lost.front()
                              << " (the cloud holds \"" << readFile(cloud) << "\")\n"
                              << lastLines(allLogs(), 60);
    endDaemon();
}

// The service holds the file's uploads: the saves after the first wait for nothing of it, neither the
// rewrite nor the rename over the file whose release is handing it to upload meanwhile.
TEST_F(SaveWaitProcessTest, SavesWhileTheServiceHoldsTheFilesUploadAnswerWellWithinTheHold)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    fakecloud::Fault stall;
    stall.method = "POST";
    stall.path = "/api/v1/fs-content/Docs/held.txt";
    stall.holdFor = kHeldFor;
    m_cloud->addFault(stall);
    const fs::path file = mountPath() / "Docs" / "held.txt";
    ASSERT_TRUE(writeWhole(file, "version 0")) << std::strerror(errno);
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << lastLines(allLogs(), 40);
    for (int save = 1; save <= kSaves; ++save) {
        const auto start = std::chrono::steady_clock::now();
        this->save(file, save, "version " + std::to_string(save));
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_LT(std::chrono::steady_clock::now() - start, kHeldFor / 2) << "save " << save << lastLines(allLogs(), 40);
    }
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    const std::string last = "version " + std::to_string(kSaves);
    EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/held.txt") == last; }, kUploadWait + kHeldFor))
        << lastLines(allLogs(), 60);
    endDaemon();
}

// Files written on the drive whose first versions have just reached the cloud: the drive knows their entry
// ids and nothing yet of their locks. The service holds every question about a file (its lock, its
// metadata) and the folder's lock refresh. The save of each right after (the kernel looks the file's name
// up again, its entry having outlived its time-out while the first version went up) answers well within
// the hold, by a ".tmp" renamed over the file and by a rewrite in place, alternately.
TEST_F(SaveWaitProcessTest, SavesRightAfterTheFirstVersionReachedTheCloudWaitForNoLockQuestion)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    for (const char* question : {"/rest/public/1.0/fsi", "/rest/public/v1/fsc/locks"}) {
        fakecloud::Fault held;
        held.path = question;
        held.holdFor = kHeldFor;
        m_cloud->addFault(held);
    }
    // Longer than the kernel trusts a name, as an upload over a real network takes.
    fakecloud::Fault slowUploads;
    slowUploads.method = "POST";
    slowUploads.path = "/api/v1/fs-content/Docs/first-*";
    slowUploads.delay = std::chrono::duration_cast<std::chrono::milliseconds>(GMUserFileSystemTuning{}.entryTimeout) * 2;
    slowUploads.times = kSaves;
    m_cloud->addFault(slowUploads);
    auto name = [](int save) { return "first-" + std::to_string(save) + ".txt"; };
    for (int save = 0; save < kSaves; ++save)
        ASSERT_TRUE(writeWhole(mountPath() / "Docs" / name(save), "version 0")) << std::strerror(errno);
    for (int save = 0; save < kSaves; ++save)
        ASSERT_TRUE(eventually([&] { return !storedEntryId("/Docs/" + name(save)).empty(); }, kUploadWait))
            << name(save) << lastLines(allLogs(), 40);
    for (int save = 0; save < kSaves; ++save) {
        const auto start = std::chrono::steady_clock::now();
        this->save(mountPath() / "Docs" / name(save), save + 1, "version 1");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_LT(std::chrono::steady_clock::now() - start, kHeldFor / 2)
            << ((save + 1) % 2 ? "the rename over " : "the rewrite of ") << name(save) << lastLines(allLogs(), 40);
    }
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    endDaemon();
}

}  // namespace
