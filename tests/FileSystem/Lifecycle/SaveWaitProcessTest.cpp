// Saves of one file made right after its previous version reached the cloud, through the real daemon's
// mount over the fake cloud: each save replaces the version the drive's own last upload left, so each
// reaches the cloud (none is refused as a change made meanwhile by someone else); and saves made while the
// service holds the file's upload, each of which answers well within the hold.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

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

}  // namespace
