// Uploads that failed and are tried again, through a real mount of the daemon over the fake cloud: a file
// whose upload failed and that is then removed is no longer reported as skipped, so the application's
// retry timer has nothing left to ask for.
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

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/support/FilesBelow.h"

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
