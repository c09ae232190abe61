// The daemon program follows the cloud's events through its mount: the real OrvaneDriveFS child with the
// fake application and the fake cloud over TLS (the event socket is a secure web socket whose certificate
// the daemon verifies). A folder the file manager shows (the look-up of its observation name) is
// subscribed on the event socket; a change made in the cloud and reported there shows in the next listing
// through the mount because the daemon dropped the folder's cached listing, not because the listing
// expired; a new token reaches the next subscription; the cloud configuration's event switch closes and
// reopens the socket; and the daemon ends cleanly, its event socket closed.
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace daemonprocess;

namespace {

constexpr const char* kRefreshedAfterEvents = "Refreshing folder after cloud events";
constexpr auto kEventWait = 60s;  // the daemon fetches events in batches every ten seconds
constexpr long kOtherUserId = 8;  // the drive's user is 7: a change made by someone else

class CloudEventsProcessTest : public DaemonProcessFixture {
protected:
    CloudEventsProcessTest() { m_cloudOverTLS = true; }

    // The look-up the file manager makes when it shows (or leaves) a folder; no item answers it.
    int lookUpObservationName(const std::string& relativeFolder, const std::string& prefix, const std::string& name)
    {
        struct stat status {};
        errno = 0;
        int result = ::stat((mountPath() / relativeFolder / (prefix + name)).c_str(), &status);
        return result == 0 ? 0 : errno;
    }

    // A subscription message that names `folder` and carries `token`.
    bool waitForSubscription(const std::string& folder, const std::string& token)
    {
        return eventually(
            [&] {
                for (const auto& message : m_cloud->eventSubscriptions())
                    if (message.is_object() && message.value("oauthToken", "") == token &&
                        message.contains("eventFolderList") && message["eventFolderList"].is_array())
                        for (const auto& name : message["eventFolderList"])
                            if (name == folder)
                                return true;
                return false;
            },
            kWait);
    }

    static std::size_t occurrences(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    // The lines that tell that the folder's cached listing was dropped after cloud events.
    std::size_t eventRefreshesOf(const std::string& folder) const
    {
        std::size_t count = 0;
        std::string logs = allLogs();
        for (auto at = logs.find(kRefreshedAfterEvents); at != std::string::npos;
             at = logs.find(kRefreshedAfterEvents, at + 1)) {
            auto end = logs.find('\n', at);
            if (logs.substr(at, end == std::string::npos ? std::string::npos : end - at).find("\"" + folder + "\"") !=
                std::string::npos)
                ++count;
        }
        return count;
    }

    void postChange(const std::string& action, const std::string& path)
    {
        m_cloud->postEvent({.action = action, .actionSource = "OVD", .syncClientId = "another-device",
                            .targetFilePath = path, .userId = kOtherUserId});
    }

    void endDaemonAndCheckItEndedCleanly()
    {
        signalChild(SIGTERM);
        EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
        EXPECT_FALSE(isMounted());
        EXPECT_TRUE(eventually([&] { return m_cloud->openEventConnections() == 0; }));
    }
};

TEST_F(CloudEventsProcessTest, ACloudChangeShowsThroughTheMountByItsEventsBeforeTheListingExpires)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";
    // The file manager lists the folder, then shows it: the folder is observed (and not redrawn at once:
    // it was just listed).
    EXPECT_EQ(list(docs), (std::set<std::string>{"Sub", "a.txt", "b.txt"}));
    EXPECT_EQ(lookUpObservationName("", "#start-observing-", "Docs"), ENOENT);
    ASSERT_TRUE(waitForSubscription("/Docs", m_token)) << readFile(m_base / "daemon.out");
    const auto handshake = m_cloud->requests();
    auto socketRequest = std::find_if(handshake.begin(), handshake.end(), [](const fakecloud::RecordedRequest& request) {
        return request.path == "/event/1.0/watch/file_system";
    });
    ASSERT_NE(socketRequest, handshake.end());
    EXPECT_EQ(socketRequest->header("Orvane-Client-Id"), "device-1");
    EXPECT_EQ(socketRequest->header("X-Orvane-Action-Source"), "OVD");

    // Someone else adds a file, renames one and deletes one; the event service reports each.
    writeCloudFile("Docs/new.txt", "made elsewhere");
    fs::rename(m_base / "cloud/Docs/b.txt", m_base / "cloud/Docs/renamed.txt");
    fs::remove(m_base / "cloud/Docs/a.txt");
    postChange("UPLOAD", "/Docs/new.txt");
    postChange("RENAME", "/Docs/renamed.txt");
    postChange("DELETE", "/Docs/a.txt");

    // One batch, one refresh of the folder: its cached listing is dropped...
    ASSERT_TRUE(eventually([&] { return eventRefreshesOf("/Docs") >= 1; }, kEventWait)) << readFile(m_base / "daemon.out");
    const auto fetched = m_cloud->requests();
    EXPECT_TRUE(std::any_of(fetched.begin(), fetched.end(), [](const fakecloud::RecordedRequest& request) {
        return request.path == "/rest/public/1.0/events/getEvents";
    })) << "the events were never fetched";
    const auto requestsBefore = m_cloud->requests().size();

    // ...so the next listing asks the cloud afresh (no ETag to revalidate) and shows the change, although
    // the listing the daemon cached may not have expired yet.
    EXPECT_EQ(list(docs), (std::set<std::string>{"Sub", "new.txt", "renamed.txt"}));
    const auto requests = m_cloud->requests();
    auto listing = std::find_if(requests.begin() + static_cast<std::ptrdiff_t>(requestsBefore), requests.end(),
                                [](const fakecloud::RecordedRequest& request) {
                                    return request.method == "GET" && request.path == "/api/v1/fs/Docs";
                                });
    ASSERT_NE(listing, requests.end()) << "the folder was listed from a cache";
    EXPECT_FALSE(listing->header("If-None-Match").has_value()) << "the listing was revalidated, not dropped";
    EXPECT_EQ(readFile(docs / "renamed.txt"), "second");
    EXPECT_EQ(readFile(docs / "new.txt"), "made elsewhere");
    struct stat status {};
    EXPECT_EQ(::stat((docs / "a.txt").c_str(), &status), -1);
    EXPECT_EQ(::stat((docs / "b.txt").c_str(), &status), -1);
    EXPECT_EQ(eventRefreshesOf("/Docs"), 1u) << "three events of one folder in one batch refresh it once";

    endDaemonAndCheckItEndedCleanly();
    // The subscription carried the token; no log did.
    EXPECT_EQ(allLogs().find(m_token), std::string::npos);
}

// The fake cloud watching its folder, as the run script starts it: a person puts a file into the folder
// the cloud serves, rewrites one with as many bytes, removes one and makes a folder with a file in it. The
// service reports each change as an event (the drive's own upload is no news) and the mount shows them,
// the rewritten file's new contents too (a file the drive has not read before the change).
class CloudFolderWatchProcessTest : public CloudEventsProcessTest {
protected:
    CloudFolderWatchProcessTest() { m_watchCloudFolder = true; }

    bool reported(const std::string& action, const std::string& path) const
    {
        for (const auto& event : m_cloud->postedEvents())
            if (event.value("action", "") == action && event.value("targetFilePath", "") == path)
                return true;
        return false;
    }
};

TEST_F(CloudFolderWatchProcessTest, ChangesMadeInTheCloudsFolderShowThroughTheMount)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";
    EXPECT_EQ(list(docs), (std::set<std::string>{"Sub", "a.txt", "b.txt"}));
    EXPECT_EQ(lookUpObservationName("", "#start-observing-", "Docs"), ENOENT);
    ASSERT_TRUE(waitForSubscription("/Docs", m_token)) << readFile(m_base / "daemon.out");
    { std::ofstream(docs / "mine.txt") << "through the mount"; }
    ASSERT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/mine.txt") == "through the mount"; }));

    writeCloudFile("Docs/dropped.txt", "dropped in");
    writeCloudFile("Docs/a.txt", "HELLO WORLD");
    fs::remove(m_base / "cloud/Docs/b.txt");
    fs::create_directories(m_base / "cloud/Docs/New");
    writeCloudFile("Docs/New/inside.txt", "inside");

    EXPECT_TRUE(eventually([&] {
        return reported("UPLOAD", "/Docs/dropped.txt") && reported("UPLOAD", "/Docs/a.txt") &&
               reported("DELETE", "/Docs/b.txt") && reported("CREATE_FOLDER", "/Docs/New");
    })) << nlohmann::json(m_cloud->postedEvents()).dump();
    EXPECT_FALSE(reported("UPLOAD", "/Docs/mine.txt")) << "the drive's own upload was reported as a change";
    ASSERT_TRUE(eventually([&] { return eventRefreshesOf("/Docs") >= 1; }, kEventWait)) << readFile(m_base / "daemon.out");
    EXPECT_EQ(list(docs), (std::set<std::string>{"New", "Sub", "a.txt", "dropped.txt", "mine.txt"}));
    EXPECT_EQ(readFile(docs / "a.txt"), "HELLO WORLD");
    EXPECT_EQ(readFile(docs / "dropped.txt"), "dropped in");
    EXPECT_EQ(readFile(docs / "New/inside.txt"), "inside");

    endDaemonAndCheckItEndedCleanly();
}

// A file read through the mount before it changed in the cloud: the daemon kept its old local copy for
// good. Now the first listing ten seconds after its last release drops the copy and the next read brings
// the new contents; a file the cloud deleted goes from the folder.
TEST_F(CloudFolderWatchProcessTest, AFileReadBeforeItChangedInTheCloudShowsItsNewContents)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";
    EXPECT_EQ(list(docs), (std::set<std::string>{"Sub", "a.txt", "b.txt"}));
    EXPECT_EQ(lookUpObservationName("", "#start-observing-", "Docs"), ENOENT);  // as the file manager does
    ASSERT_TRUE(waitForSubscription("/Docs", m_token)) << readFile(m_base / "daemon.out");
    EXPECT_EQ(readFile(docs / "a.txt"), "hello world");
    EXPECT_EQ(readFile(docs / "b.txt"), "second");
    const auto released = std::chrono::steady_clock::now();

    writeCloudFile("Docs/a.txt", "changed in the cloud");
    fs::remove(m_base / "cloud/Docs/b.txt");
    EXPECT_TRUE(eventually([&] { return reported("UPLOAD", "/Docs/a.txt") && reported("DELETE", "/Docs/b.txt"); }))
        << nlohmann::json(m_cloud->postedEvents()).dump();
    ASSERT_TRUE(eventually([&] { return eventRefreshesOf("/Docs") >= 1; }, kEventWait)) << readFile(m_base / "daemon.out");
    EXPECT_EQ(list(docs), (std::set<std::string>{"Sub", "a.txt"}));
    // Only listings until the read's release is ten seconds past (each read is a new open and release).
    EXPECT_TRUE(eventually([&] {
        (void)list(docs);
        return std::chrono::steady_clock::now() - released > std::chrono::seconds(11);
    }, std::chrono::seconds(30)));
    EXPECT_EQ(readFile(docs / "a.txt"), "changed in the cloud");

    endDaemonAndCheckItEndedCleanly();
}

TEST_F(CloudEventsProcessTest, ANewTokenFromTheApplicationReachesTheNextSubscription)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(lookUpObservationName("", "#start-observing-", "Docs"), ENOENT);
    ASSERT_TRUE(waitForSubscription("/Docs", m_token)) << readFile(m_base / "daemon.out");

    const std::string newToken = m_cloud->issueAccessToken("jo");
    const nlohmann::json tokenChanged = {{"driveId", kDriveId},       {"accessToken", newToken},
                                         {"domain", m_cloud->baseURL()}, {"refreshToken", "refresh-secret-2"},
                                         {"userId", 7},                  {"workgroupID", "wg-1"}};
    // Notifications sent before the daemon's subscription is up are lost: repeated until it took one.
    bool exchanged = false;
    for (int attempt = 0; attempt < 100 && !exchanged; ++attempt) {
        m_application->publish("drives_tokenChanged", tokenChanged);
        exchanged = eventually([&] { return occurrences(allLogs(), "Exchanging token") > 0; }, 300ms);
    }
    ASSERT_TRUE(exchanged);
    // The file manager shows a subfolder: the new subscription names both folders with the new token.
    EXPECT_EQ(lookUpObservationName("Docs", "#start-observing-", "Sub"), ENOENT);
    EXPECT_TRUE(waitForSubscription("/Docs/Sub", newToken)) << readFile(m_base / "daemon.out");
    EXPECT_TRUE(waitForSubscription("/Docs", newToken));
    // Leaving the folder and everything under it ends both subscriptions.
    EXPECT_EQ(lookUpObservationName("", "#end-observing-all-", "Docs"), ENOENT);
    EXPECT_TRUE(eventually([&] {
        auto subscriptions = m_cloud->eventSubscriptions();
        return !subscriptions.empty() && subscriptions.back().value("eventFolderList", nlohmann::json()) == "";
    })) << m_cloud->eventSubscriptions().back().dump();

    endDaemonAndCheckItEndedCleanly();
    auto logs = allLogs();
    EXPECT_EQ(logs.find(m_token), std::string::npos);
    EXPECT_EQ(logs.find(newToken), std::string::npos);
}

TEST_F(CloudEventsProcessTest, TheCloudConfigurationsEventSwitchClosesAndReopensTheSocket)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(lookUpObservationName("", "#start-observing-", "Docs"), ENOENT);
    ASSERT_TRUE(waitForSubscription("/Docs", m_token)) << readFile(m_base / "daemon.out");
    ASSERT_EQ(m_cloud->openEventConnections(), 1u);

    auto configuration = [&](bool redEnabled) {
        return nlohmann::json{{m_cloud->baseURL(), {{"7", {{"redEnabled", redEnabled}}}, {"8", {{"redEnabled", true}}}}},
                              {"https://elsewhere.example.com", {{"7", {{"redEnabled", true}}}}}};
    };
    // Notifications sent before the daemon's subscription is up are lost: repeated until it took one.
    bool updated = false;
    for (int attempt = 0; attempt < 100 && !updated; ++attempt) {
        m_application->publish("drives_cloud_configuration_update", configuration(false));
        updated = eventually([&] { return occurrences(allLogs(), "Cloud configuration update") > 0; }, 300ms);
    }
    ASSERT_TRUE(updated);
    EXPECT_TRUE(eventually([&] { return m_cloud->openEventConnections() == 0; })) << "events are switched off";

    const auto subscriptionsBefore = m_cloud->eventSubscriptions().size();
    m_application->publish("drives_cloud_configuration_update", configuration(true));
    EXPECT_TRUE(eventually([&] {
        return m_cloud->openEventConnections() == 1 && m_cloud->eventSubscriptions().size() > subscriptionsBefore;
    })) << readFile(m_base / "daemon.out");
    EXPECT_TRUE(waitForSubscription("/Docs", m_token));

    endDaemonAndCheckItEndedCleanly();
}

}  // namespace
