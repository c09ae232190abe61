// Removals the batched deletes have not sent yet, through the real daemon's mount over the fake cloud: a
// kill of the daemon within their wait does not undo them (the next start hides and deletes them), and a
// folder move sends only the removals in the folder, so that a stalled delete elsewhere does not hold it.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "Common/LaunchContext/OVLaunchContext.h"
#include "Common/Unicode/Unicode.h"
#include "FileSystem/Volume/Deletes/PendingDeletesJournal.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/PropertyList/PropertyList.h"
#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/FileSystem/Lifecycle/WholeWrite.h"

namespace {

using namespace daemonprocess;

// Long enough that a move which waited for one request and one that waited for several stay far apart
// even on a machine kept busy at twice its processors.
constexpr auto kRequestTimeout = 10s;
constexpr auto kRequestBound = kRequestTimeout + 5s;  // one time-out and what the call does around it
constexpr auto kHeldFor = 60s;                          // longer than any call may wait

class PendingDeletesProcessTest : public DaemonProcessFixture {
protected:
    void TearDown() override
    {
        if (m_cloud) {
            m_cloud->clearFaults();
            m_cloud->releaseHeldRequests();
        }
        DaemonProcessFixture::TearDown();
    }

    // The daemon's requests to the service each wait at most kRequestTimeout (its global setting).
    void setRequestTimeout()
    {
        auto support = m_base / "data" / ApplicationSupportPaths::kFolderName / ApplicationSupportPaths::kSupportFolderName;
        fs::create_directories(support);
        ASSERT_TRUE(PropertyList::writeFile(support / OVLaunchContext::kExternalPreferencesFileName,
                                            {{"fileSystemRequestTimeout", std::chrono::duration<double>(kRequestTimeout).count()}},
                                            PropertyList::Format::xml));
    }

    // Whether the drive's storage holds the file as the cloud's (with the entry id its upload's answer
    // gave): only then is its removal a delete in the cloud.
    bool storedAsTheClouds(const std::string& cloudPath) const
    {
        auto database = SQLiteDatabase::open(metadataDatabase().string(), 0x1 /* read-only */);
        if (!database)
            return false;
        auto statement = (*database)->prepare("SELECT ItemID FROM FileSystemItems WHERE LowercasedPath = ?",
                                              std::optional<std::string>(Unicode::lowercased(cloudPath)));
        if (!statement)
            return false;
        auto rows = (*statement)->rows<std::string>([](sqlite3_stmt* row) { return SQLiteStatement::text(row, 0).value_or(""); });
        return rows && !rows->empty() && !rows->front().empty();
    }

    // Writes the files through the mount and waits until the cloud and the drive's storage hold each.
    void uploadFiles(const fs::path& folder, const std::vector<std::string>& names)
    {
        for (const auto& name : names)
            ASSERT_TRUE(writeWhole(mountPath() / folder / name, "contents of " + name)) << name << ": " << std::strerror(errno);
        ASSERT_TRUE(eventually([&] {
            for (const auto& name : names)
                if (readFile(m_base / "cloud" / folder / name) != "contents of " + name ||
                    !storedAsTheClouds("/" + (folder / name).string()))
                    return false;
            return handOffJournal().empty();
        })) << lastLines(allLogs(), 40);
    }

    std::set<std::string> cloudNames(const fs::path& folder) const
    {
        std::set<std::string> names;
        std::error_code code;
        for (const auto& entry : fs::directory_iterator(m_base / "cloud" / folder, code))
            names.insert(entry.path().filename().string());
        return names;
    }

    void hold(const std::string& method, const std::string& path)
    {
        fakecloud::Fault fault;
        fault.method = method;
        fault.path = path;
        fault.holdFor = kHeldFor;
        m_cloud->addFault(std::move(fault));
    }
};

// The user's case: 27 uploaded files removed over the 5 s before a kill -9 of the daemon, each removal at
// most 1 s after the one before, the last 0.2 s before the kill. Each removal answered success and restarted
// the batch's wait, so none was sent; the next daemon showed all 27 again and the cloud kept them.
TEST_F(PendingDeletesProcessTest, RemovalsAnsweredBeforeAKillAreNotUndoneByTheNextStart)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(::mkdir((mountPath() / "Docs/Burst").c_str(), 0755), 0) << std::strerror(errno);
    std::vector<std::string> names;
    for (int index = 0; index < 27; ++index)
        names.push_back("file-" + std::to_string(index) + ".txt");
    uploadFiles("Docs/Burst", names);
    ASSERT_FALSE(HasFatalFailure());

    // 27 removals spread over 4.8 s, then the kill 0.2 s after the last.
    constexpr auto kGap = std::chrono::milliseconds(4800 / 26);
    auto next = std::chrono::steady_clock::now();
    for (const auto& name : names) {
        std::this_thread::sleep_until(next);
        ASSERT_EQ(::unlink((mountPath() / "Docs/Burst" / name).c_str()), 0) << name << ": " << std::strerror(errno);
        next += kGap;
    }
    std::this_thread::sleep_for(200ms);
    signalChild(SIGKILL);
    ASSERT_TRUE(waitForExit(kWait).has_value());
    ASSERT_TRUE(StaleMountRepair::repair(mountPath()));

    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    // Hidden from the start on, before their deletes went out.
    EXPECT_EQ(list(mountPath() / "Docs/Burst"), std::set<std::string>{}) << lastLines(allLogs(), 40);
    // Once the drive has no removal left to send, the cloud has none of the files.
    ASSERT_TRUE(eventually([&] { return pendingDeletes().empty(); })) << lastLines(allLogs(), 40);
    EXPECT_EQ(cloudNames("Docs/Burst"), std::set<std::string>{}) << lastLines(allLogs(), 40);
    EXPECT_EQ(list(mountPath() / "Docs/Burst"), std::set<std::string>{});
    endDaemon();
}

// A folder moved while the removals of another folder wait for a stalled service: the move sends only its
// own folder's removal (which still reaches the cloud before it) and answers within one request's time-out,
// instead of waiting for the other folder's held deletes one time-out after the other.
TEST_F(PendingDeletesProcessTest, AFolderMoveDoesNotWaitForRemovalsElsewhere)
{
    setRequestTimeout();
    ASSERT_FALSE(HasFatalFailure());
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";
    ASSERT_EQ(::mkdir((docs / "Away").c_str(), 0755), 0) << std::strerror(errno);
    ASSERT_EQ(::mkdir((docs / "Tree").c_str(), 0755), 0) << std::strerror(errno);
    const std::vector<std::string> away = {"x0.txt", "x1.txt", "x2.txt"};
    uploadFiles("Docs/Away", away);
    uploadFiles("Docs/Tree", {"one.txt", "two.txt"});
    ASSERT_FALSE(HasFatalFailure());

    // The service takes the other folder's deletes and does not answer them.
    hold("DELETE", "/api/v1/fs/Docs/Away/*");
    for (const auto& name : away)
        ASSERT_EQ(::unlink((docs / "Away" / name).c_str()), 0) << std::strerror(errno);
    ASSERT_EQ(::unlink((docs / "Tree/one.txt").c_str()), 0) << std::strerror(errno);
    const auto started = std::chrono::steady_clock::now();
    const int moved = ::rename((docs / "Tree").c_str(), (docs / "Moved").c_str());
    const int error = errno;
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_LT(elapsed, kRequestBound) << "the move waited "
                                      << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms\n"
                                      << lastLines(allLogs(), 40);
    ASSERT_EQ(moved, 0) << std::strerror(error);
    // The folder's own removal went first, under its old path: it did not move along.
    EXPECT_EQ(cloudNames("Docs/Moved"), std::set<std::string>{"two.txt"}) << lastLines(allLogs(), 40);
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/Tree"));
    EXPECT_EQ(list(docs / "Moved"), std::set<std::string>{"two.txt"});

    // The service answers again: the other folder's removals reach it too.
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    EXPECT_TRUE(eventually([&] { return cloudNames("Docs/Away").empty() && pendingDeletes().empty(); }))
        << lastLines(allLogs(), 40);
    EXPECT_EQ(list(docs / "Away"), std::set<std::string>{});
    endDaemon();
}

}  // namespace
