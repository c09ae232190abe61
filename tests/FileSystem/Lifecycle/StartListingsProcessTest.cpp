// The real daemon's start asks the cloud about the folders of the uploads an earlier run left (here a file
// written just before a kill -9) while the fake cloud holds that listing: what the application sends the
// daemon meanwhile (its unmount at a quit, a new token) is handled at once, not after the held listing's
// time-out (the URL session's 60 s here), and the upload is resumed once the listing answers.
#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/FileSystem/Lifecycle/WholeWrite.h"

namespace {

using namespace daemonprocess;

// The daemon keeps its default settings: the held listing would wait the URL session's own time-out.
constexpr auto kHeldListingTimeout = 60s;
// How long the notification may take to be handled: a busy sanitized daemon's turn, far below the hold.
constexpr auto kHandledBound = kHeldListingTimeout / 6;

enum class Notification {
    unmount,       // "filesystem_info" "unmount", the application's quit
    tokenChanged,  // "drives_tokenChanged", a refreshed token
};

std::string toString(Notification notification) { return notification == Notification::unmount ? "Unmount" : "TokenChanged"; }

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class StartListingsProcessTest : public DaemonProcessFixture, public ::testing::WithParamInterface<Notification> {
protected:
    void TearDown() override
    {
        if (m_cloud) {
            m_cloud->clearFaults();
            m_cloud->releaseHeldRequests();
        }
        DaemonProcessFixture::TearDown();
    }

    // Sent until the daemon handled it (a notification sent before its subscription is up is lost); how
    // long that took, or none when it was not handled within the hold.
    std::optional<std::chrono::milliseconds> sendUntilHandled(Notification notification)
    {
        const auto start = std::chrono::steady_clock::now();
        bool handled = false;
        const std::string newToken = m_cloud->issueAccessToken("jo");
        (void)waitFor(
            [&] {
                if (notification == Notification::unmount) {
                    m_application->publish("filesystem_info", {{"name", "unmount"}, {"driveName", kDriveName}});
                    handled = m_application->waitForStatus(2, 200ms);
                } else {
                    m_application->publish("drives_tokenChanged",
                                           {{"driveId", kDriveId},
                                            {"accessToken", newToken},
                                            {"domain", m_cloud->baseURL()},
                                            {"refreshToken", "refresh-secret-2"},
                                            {"userId", 7},
                                            {"workgroupID", "wg-1"}});
                    handled = eventually([&] { return occurrences(allLogs(), "Exchanging token") > 0; }, 200ms);
                }
                return handled;
            },
            kHeldListingTimeout, 0ms);
        if (!handled)
            return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }
};

}  // namespace

TEST_P(StartListingsProcessTest, TheApplicationsNotificationIsHandledWhileTheStartsListingIsHeld)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    // A file written just before the daemon is killed: its upload is prepared, never answered.
    fakecloud::Fault upload;
    upload.method = "POST", upload.path = "/api/v1/fs-content/Docs/left.txt", upload.times = 1, upload.hold = true;
    m_cloud->addFault(upload);
    ASSERT_TRUE(writeWhole(mountPath() / "Docs/left.txt", "left by the killed run")) << std::strerror(errno);
    ASSERT_TRUE(eventually([&] { return preparedUploadsOf("/Docs/left.txt") == 1; })) << lastLines(allLogs(), 30);
    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    (void)StaleMountRepair::repair(mountPath());
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();

    // The next start asks the cloud about /Docs before it resumes the upload; the cloud holds the listing.
    fakecloud::Fault listing;
    listing.method = "GET", listing.path = "/api/v1/fs/Docs", listing.times = 1, listing.hold = true;
    m_cloud->addFault(listing);
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << lastLines(allLogs(), 30);

    const auto handled = sendUntilHandled(GetParam());
    ASSERT_TRUE(handled) << "not handled while the start's listing was held\n" << lastLines(allLogs(), 40);
    RecordProperty("handledMilliseconds", static_cast<int>(handled->count()));
    EXPECT_LT(*handled, kHandledBound) << "handled " << handled->count() << " ms after it was first sent";

    if (GetParam() == Notification::unmount) {
        EXPECT_EQ(waitForExit(kWait), 0) << lastLines(allLogs(), 40);
        EXPECT_FALSE(isMounted());
        return;
    }
    // Once the listing answers, the upload the killed run left is resumed.
    m_cloud->releaseHeldRequests();
    EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/left.txt") == "left by the killed run"; }))
        << lastLines(allLogs(), 40);
    endDaemon();
}

INSTANTIATE_TEST_SUITE_P(Ends, StartListingsProcessTest, ::testing::Values(Notification::unmount, Notification::tokenChanged),
                         [](const auto& info) { return toString(info.param); });
