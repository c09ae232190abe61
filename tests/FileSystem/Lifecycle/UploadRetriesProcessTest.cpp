// Uploads that failed and are tried again, through a real mount of the daemon over the fake cloud: a file
// whose upload failed and that is then removed is no longer reported as skipped, so the application's
// retry timer has nothing left to ask for; and files saved, rewritten and renamed while the upload cache's
// disk is full reach the cloud once each, at their newest contents and under their newest names, once the
// disk has room again.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Paths/ApplicationSupportPaths.h"
#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/support/FilesBelow.h"
#include "tests/support/SmallDisk.h"

namespace {

using namespace daemonprocess;

class UploadRetriesProcessTest : public DaemonProcessFixture {
protected:
    void SetUp() override
    {
        DaemonProcessFixture::SetUp();
        if (HasFatalFailure())
            return;
        fs::create_directories(m_base / "cloud/Documents");
        m_cloud->rescan();
    }

    // The drive's skipped files as the application holds them: every progress report the daemon sent,
    // folded in order (path -> skip reason).
    std::map<std::string, std::string> skippedFiles() const
    {
        std::map<std::string, std::string> skipped;
        for (const auto& call : m_application->calls()) {
            if (call.method == "upload_didReceiveInitialProgress")
                skipped.clear();
            if (call.method != "upload_didReceiveInitialProgress" && call.method != "upload_didReceiveProgress")
                continue;
            const auto& files = call.params.contains("skippedFiles") ? call.params["skippedFiles"] : nlohmann::json::object();
            const auto& updated = call.method == "upload_didReceiveProgress" ? files.value("updated", nlohmann::json::array()) : files;
            if (updated.is_array())
                for (const auto& row : updated)
                    if (row.is_object())
                        skipped[row.value("path", "")] = row.value("skip_reason", "");
            if (files.is_object() && files.contains("removed") && files["removed"].is_array())
                for (const auto& path : files["removed"])
                    if (path.is_string())
                        skipped.erase(path.get<std::string>());
        }
        return skipped;
    }

    // The entity ids of the events of `kind` in the daemon's upload events log, in order.
    std::vector<std::string> loggedEvents(const std::string& kind) const
    {
        std::vector<std::string> ids;
        const std::string marker = kind + " ";
        for (const auto& file : filesBelow(m_base / "data")) {
            if (file.filename() != "upload_events.log")
                continue;
            std::istringstream lines(readFile(file));
            for (std::string line; std::getline(lines, line);)
                if (auto at = line.find(marker); at != std::string::npos) {
                    auto id = line.substr(at + marker.size());
                    ids.push_back(id.substr(0, id.find_first_of(" \t\"|")));
                }
        }
        return ids;
    }
    std::string uploadLog(const std::string& name) const
    {
        std::string text;
        for (const auto& file : filesBelow(m_base / "data"))
            if (file.filename() == name)
                text += readFile(file);
        return text;
    }
    std::string uploadErrors() const { return uploadLog("upload_errors.log"); }
    std::string uploadLogs() const { return lastLines(uploadLog("upload_events.log"), 60) + lastLines(uploadErrors(), 20); }
    std::string cloudFile(const std::string& relative) const
    {
        std::error_code code;
        return fs::exists(m_base / "cloud" / relative, code) ? readFile(m_base / "cloud" / relative) : "<not in the cloud>";
    }
};

}  // namespace

// The user's case: a file made while its upload fails (the connection ends under it: the fake cloud drops
// it once its answer has begun), then removed. The removal ends the failure: the daemon reports the file
// no longer skipped, so the application's timer (every two minutes it retries the failures the daemon
// reports; here the test does what the timer does, at once, for every skipped file whatever its reason)
// asks for no retry of it, and nothing is logged about a version to upload.
TEST_F(UploadRetriesProcessTest, ARemovedFileWhoseUploadFailedIsNoLongerRetried)
{
    fakecloud::Fault connectionEnds;
    connectionEnds.method = "POST", connectionEnds.path = "/api/v1/fs-content/Documents/victim.txt*", connectionEnds.dropConnection = true;
    m_cloud->addFault(connectionEnds);
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const std::string victim = "/Documents/victim.txt";
    { std::ofstream(mountPath() / "Documents/victim.txt") << "v\n"; }
    ASSERT_TRUE(eventually([&] { return skippedFiles().contains(victim); }, 60s)) << uploadLogs();
    ASSERT_FALSE(uploadsOf(victim).empty());

    ASSERT_TRUE(fs::remove(mountPath() / "Documents/victim.txt"));
    EXPECT_TRUE(eventually([&] { return !skippedFiles().contains(victim); })) << "still reported skipped: " << skippedFiles()[victim];
    EXPECT_FALSE(list(mountPath() / "Documents").contains("victim.txt"));

    // The timer's action: a retry of every file the daemon still reports skipped. A retry the daemon had
    // no version for would be logged; one it had would be sent.
    const auto uploadsBefore = uploadsOf(victim).size();
    std::vector<std::string> retried;
    for (const auto& [path, reason] : skippedFiles())
        retried.push_back(path);
    if (!retried.empty())
        m_application->publish("upload_retryUpload", {{"driveId", kDriveId}, {"paths", retried}});
    EXPECT_EQ(retried, std::vector<std::string>{});
    // A later change is heard after the retry: the daemon's engine has taken both by then.
    { std::ofstream(mountPath() / "Documents/after.txt") << "after"; }
    EXPECT_TRUE(eventually([&] { return cloudFile("Documents/after.txt") == "after"; }));
    EXPECT_EQ(uploadErrors().find("No version to upload found for " + victim), std::string::npos) << uploadErrors();
    EXPECT_EQ(uploadsOf(victim).size(), uploadsBefore);
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

namespace {

// The upload cache on a small disk of its own, filled by the test while the rest of the daemon's folder
// keeps its room: a file's writes succeed, its preparation for upload finds no room.
class FullUploadCacheProcessTest : public UploadRetriesProcessTest {
protected:
    static constexpr std::uint64_t kDisk = 8 << 20;

    void SetUp() override
    {
        UploadRetriesProcessTest::SetUp();
        if (HasFatalFailure())
            return;
        writeCloudFile("Documents/a.txt", "a: in the cloud");
        m_cloud->rescan();
        const auto uploadCache = m_base / "data" / ApplicationSupportPaths::kFolderName / ApplicationSupportPaths::kSupportFolderName /
                                 ".UploadCache";
        fs::create_directories(uploadCache);
        m_disk = SmallDisk::mountOn(uploadCache, kDisk);
        if (!m_disk)
            GTEST_SKIP() << "needs a tmpfs mount (root)";
    }
    void TearDown() override
    {
        stopChild();
        (void)StaleMountRepair::repair(mountPath());
        m_disk.reset();
        UploadRetriesProcessTest::TearDown();
    }

    // Writes the whole of `contents` into the file of the mount (created or cut short first), as an
    // editor's save does.
    bool save(const std::string& relative, const std::string& contents) const
    {
        int fd = ::open((mountPath() / relative).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        bool written = ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
        return ::close(fd) == 0 && written;
    }
    // Waits until the engine has logged `count` failed preparations in all.
    bool preparationsFailed(std::size_t count) const
    {
        return eventually([&] { return loggedEvents("UploadPreparationFailedEvent").size() >= count; });
    }

    std::unique_ptr<SmallDisk> m_disk;
};

}  // namespace

// The user's cases on a full upload cache: a new file saved, then rewritten (which cancels the upload of the
// first save) and saved again; a cloud file (its entry X) saved, renamed, and a new file made under its old
// name. Once the disk has room, each file reaches the cloud once, with its newest contents, under its
// newest name: no cancelled or replaced preparation is sent, and the old name's new file does not take
// the entry the renamed file has.
TEST_F(FullUploadCacheProcessTest, FilesSavedWhileTheUploadCacheIsFullReachTheCloudOnceAtTheirNewestOnceItHasRoom)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(readFile(mountPath() / "Documents/a.txt"), "a: in the cloud");
    ASSERT_TRUE(m_disk->fill());

    ASSERT_TRUE(save("Documents/one.txt", "one: first save"));
    ASSERT_TRUE(preparationsFailed(1)) << uploadLogs();
    ASSERT_TRUE(save("Documents/one.txt", "one: second save"));
    ASSERT_TRUE(preparationsFailed(2)) << uploadLogs();

    ASSERT_TRUE(save("Documents/a.txt", "a: edited, then renamed"));
    ASSERT_TRUE(preparationsFailed(3)) << uploadLogs();
    ASSERT_EQ(std::rename((mountPath() / "Documents/a.txt").c_str(), (mountPath() / "Documents/b.txt").c_str()), 0);
    ASSERT_TRUE(eventually([&] { return cloudFile("Documents/b.txt") == "a: in the cloud"; })) << "the rename reaches the cloud";
    ASSERT_TRUE(preparationsFailed(4)) << "prepared again under the new name\n" << uploadLogs();
    ASSERT_TRUE(save("Documents/a.txt", "a: a new file"));
    ASSERT_TRUE(preparationsFailed(5)) << uploadLogs();
    EXPECT_TRUE(uploadsOf("/Documents/one.txt").empty());

    m_disk->free();
    const std::map<std::string, std::string> expected{
        {"Documents/one.txt", "one: second save"},
        {"Documents/b.txt", "a: edited, then renamed"},
        {"Documents/a.txt", "a: a new file"},
    };
    // Settled: every file is in the cloud as it is on the drive, and every preparation made since the room
    // came back has finished (a second one of a file would be prepared beside the first).
    const auto settled = [&] {
        for (const auto& [file, contents] : expected)
            if (cloudFile(file) != contents)
                return false;
        auto prepared = loggedEvents("UploadPreparedEvent");
        auto finished = loggedEvents("UploadFinishedEvent");
        std::set<std::string> ended(finished.begin(), finished.end());
        for (const auto& id : prepared)
            if (!ended.contains(id))
                return false;
        return true;
    };
    EXPECT_TRUE(eventually(settled, 90s)) << uploadLogs();
    for (const auto& [file, contents] : expected) {
        EXPECT_EQ(cloudFile(file), contents) << file;
        EXPECT_EQ(uploadsOf("/" + file).size(), 1u) << file << " uploaded more than once";
    }
    EXPECT_EQ(loggedEvents("UploadPreparedEvent").size(), expected.size());
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}
