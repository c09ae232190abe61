// The cloud events end to end against the fake cloud over TLS on 127.0.0.1: the endpoint from the
// service discovery, the event socket's handshake and subscription, events fetched with the events
// request and applied to the real listing provider and metadata database, the Finder refresh, malformed
// frames, dropped connections, and the token kept out of the logs.
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "FileSystem/Events/DaemonCloudEvents.h"
#include "FileSystem/Metadata/MetadataStorageMigrator.h"
#include "FileSystem/Metadata/SQLitePureMetadataStorage.h"
#include "FileSystem/Metadata/Providers/DKListingDataProvider.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/RequestIdentificationBackendMiddleware.h"
#include "tests/FileSystem/Events/EventsTestSupport.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;
using json = nlohmann::json;

namespace {

// The longest a test waits for work done by the sockets and their threads before it fails.
constexpr auto kWait = 20s;

// No listing gives the empty set, so a failed listing shows up as a failed comparison. A set is
// used because the order of the names does not matter here.
std::set<std::string> names(const std::optional<DKListing>& listing)
{
    std::set<std::string> result;
    if (listing)
        for (const auto& name : listing->names())
            result.insert(name);
    return result;
}

}  // namespace

// The fake cloud serves the folder m_dir/root, and the same token is used for web requests and for
// the event socket. SetUp builds everything but the events; a test calls startEvents() itself, so
// it can list a folder or clear the logs before the socket exists.
class CloudEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eventLogs();
        // Process id and test name keep runs at the same time apart. Removing the folder first
        // clears what an interrupted run with the same id may have left.
        m_dir = std::filesystem::temp_directory_path() /
                ("orvane-events-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "root/Docs");
        std::filesystem::create_directories(m_dir / "root/Other");
        std::filesystem::create_directories(m_dir / "data");
        writeCloudFile("Docs/a.txt", "hello");
        // The certificate covers both the name and the address of the local cloud. Its file is
        // kept in m_certificate because the web requests and the event socket each have to be told
        // to trust it.
        auto certificate = fakecloud::makeTestCertificate(m_dir / "certs", "cloud", {"localhost"}, {"127.0.0.1"});
        ASSERT_TRUE(certificate) << certificate.error();
        m_certificate = certificate->certificateFile;
        fakecloud::Options options{m_dir / "root"};
        options.certificateFile = certificate->certificateFile;
        options.privateKeyFile = certificate->privateKeyFile;
        options.requireAuthorization = true;
        auto cloud = fakecloud::FakeCloud::start(options);
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_token = m_cloud->issueAccessToken("owner");
        // The header is made once with the token just issued; account() hands the same token to
        // the events.
        auto configuration = std::make_shared<BackendConfiguration>(
            m_cloud->baseURL(),
            HeaderMap{{"User-Agent", "test"}, {"Authorization", "OAUTH oauth_token=" + m_token + ",oauth_version=2.0"}},
            BackendType::cloud);
        m_logger = std::make_shared<Logger>(Logger::Backends{});
        m_backend = BackendFactory::backend(configuration, {std::make_shared<RequestIdentificationBackendMiddleware>()},
                                            m_logger, m_certificate);
        m_api = std::make_unique<CFSWebAPI>(m_backend, [] {});
        auto database = m_dir / "data" / SQLitePureMetadataStorage::kDatabaseFileName;
        auto storage = SQLitePureMetadataStorage::create(database);
        ASSERT_TRUE(storage) << storage.error().message;
        m_storage = std::move(*storage);
        // The migrator works over a connection of its own to the same database file. It has to run
        // before the provider is used, as the provider stores its listings there.
        MetadataStorageMigrator migrator(std::move(*SQLiteDatabase::open(database.string())));
        ASSERT_TRUE(migrator.run());
        m_provider = std::make_unique<DKListingDataProvider>(
            DKListingDataProvider::Dependencies{.apiClient = *m_api, .metadataDb = *m_storage, .userName = "owner"});
    }
    void TearDown() override
    {
        // The events go first: their callbacks use the provider and this fixture, and they hold a
        // plain pointer to the API. The provider follows, before the API and the storage it was
        // given, and the files are removed once nothing has them open.
        m_events.reset();
        m_provider.reset();
        m_api.reset();
        m_backend.reset();
        m_cloud.reset();
        m_storage.reset();
        std::filesystem::remove_all(m_dir);
    }
    // Changes the cloud's folder without an event, so a test decides when the change is announced.
    // The stream closes on return, so the content is complete by then.
    void writeCloudFile(const std::string& relative, const std::string& content)
    {
        std::ofstream out(m_dir / "root" / relative, std::ios::binary);
        out << content;
    }
    // The user id 7 and the client "device-this" are what the events compare a change with to know
    // it as their own. Each call is counted, so a test can see that the account was asked for
    // again.
    REDAccount account()
    {
        std::lock_guard lock(m_accountMutex);
        ++m_accountReads;
        return REDAccount{m_token, "acme", "device-this", 7, "wg-7"};
    }
    int accountReads()
    {
        std::lock_guard lock(m_accountMutex);
        return m_accountReads;
    }
    // The delays are cut to milliseconds so the tests run fast. Reconnecting waits from 20 ms up
    // to 100 ms and is tried at most reconnectAttempts times.
    void startEvents(int reconnectAttempts = 3)
    {
        DaemonCloudEvents::Dependencies dependencies;
        // A plain pointer, not an owner: m_api has to outlive m_events, which TearDown sees to.
        dependencies.webAPI = m_api.get();
        dependencies.clearCacheForPath = [this](const std::string& path) { m_provider->clearCacheForPath(path); };
        dependencies.currentAccount = [this] { return account(); };
        dependencies.userAgent = "Orvane/test (OVD)";
        dependencies.socketOptions.additionalTrustedCertificates = m_certificate;
        dependencies.reconnect = {.maxAttempts = reconnectAttempts, .firstDelay = 20ms, .maxDelay = 100ms};
        dependencies.batchTiming = {.refreshTimeout = 20ms, .afterFailure = 50ms};
        dependencies.finderRefreshDelay = 20ms;
        dependencies.refreshAfterEvent = 50ms;
        m_events = std::make_unique<DaemonCloudEvents>(std::move(dependencies));
        // Linked before start(), so that not even the first refresh goes unrecorded.
        m_events->finderUpdater()->setInvalidation(m_invalidated.link());
        m_events->start();
    }
    // The subscription messages that name the folder.
    bool waitForSubscription(const std::string& folder, std::size_t atLeast = 1)
    {
        // Counts over the messages received so far, not just the latest, so atLeast = 2 asks for a
        // second subscription after the first. The list is not an array when no folder is
        // observed, hence the check before it is walked.
        return waitFor(
            [&] {
                std::size_t matching = 0;
                for (const auto& message : m_cloud->eventSubscriptions())
                    if (message.is_object() && message.contains("eventFolderList") && message["eventFolderList"].is_array())
                        for (const auto& name : message["eventFolderList"])
                            if (name == folder)
                                ++matching;
                return matching >= atLeast;
            },
            kWait);
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_certificate;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::string m_token;
    std::shared_ptr<Logger> m_logger;
    BackendPtr m_backend;
    std::unique_ptr<CFSWebAPI> m_api;
    std::unique_ptr<SQLitePureMetadataStorage> m_storage;
    std::unique_ptr<DKListingDataProvider> m_provider;
    // Declared above m_events, which is linked to it, so it is destroyed after them.
    RecordingInvalidation m_invalidated;
    std::unique_ptr<DaemonCloudEvents> m_events;
    // Guards the count of account reads, which the events may raise on their own threads while a
    // test reads it.
    std::mutex m_accountMutex;
    int m_accountReads = 0;
};

TEST_F(CloudEventsTest, ACloudChangeReachesTheListingAndTheFinder)
{
    std::optional<Error> error;
    // Puts the folder in the provider's cache. Without this the later listing would go to the
    // cloud anyway and prove nothing about the event.
    EXPECT_EQ(names(m_provider->contentsOfDirectoryAtPath("/Docs", error)), (std::set<std::string>{"a.txt"}));
    startEvents();
    // The command is a path whose last part names the folder to observe: "/#start-observing-Docs"
    // stands for /Docs, and "/Docs/#start-observing-Sub" for /Docs/Sub.
    ASSERT_TRUE(m_events->handleObservationCommand("/#start-observing-Docs"));
    ASSERT_TRUE(waitForSubscription("/Docs"));

    // The handshake: TLS verified against the test anchor, sub-protocol and headers.
    std::optional<fakecloud::RecordedRequest> handshake;
    // The subscription has arrived, so the handshake is already among the recorded requests; the
    // last one that matches is kept.
    for (const auto& request : m_cloud->requests())
        if (request.path == "/event/1.0/watch/file_system")
            handshake = request;
    ASSERT_TRUE(handshake);
    EXPECT_EQ(handshake->header("User-Agent"), "Orvane/test (OVD)");
    EXPECT_EQ(handshake->header("X-Orvane-Action-Source"), "OVD");
    EXPECT_EQ(handshake->header("Orvane-Client-Id"), "device-this");
    EXPECT_EQ(handshake->header("Sec-WebSocket-Protocol"), "event");
    // The token and the workgroup travel in the subscription message itself, not in the handshake
    // headers checked above.
    auto subscription = m_cloud->eventSubscriptions().back();
    EXPECT_EQ(subscription["oauthToken"], m_token);
    EXPECT_EQ(subscription["workgroupName"], "acme");

    // Within the listing's ten seconds the cached listing would be served; the event clears it.
    ASSERT_TRUE(m_invalidated.waitFor("/Docs"));  // entering it
    // The file is written before its event is posted, because the listing fetched after the event
    // must already find it.
    writeCloudFile("Docs/new.txt", "from another device");
    m_cloud->postEvent({.action = "UPLOAD", .actionSource = "WEB", .targetFilePath = "/Docs/new.txt", .userId = 7});
    // The second refresh of the folder: the first came from entering it, so this one has to come
    // from the event.
    ASSERT_TRUE(m_invalidated.waitFor("/Docs", 2));
    EXPECT_EQ(names(m_provider->contentsOfDirectoryAtPath("/Docs", error)), (std::set<std::string>{"a.txt", "new.txt"}));
    EXPECT_TRUE(m_storage->itemAtPath("/Docs/new.txt"));

    bool askedForEvents = false;
    for (const auto& request : m_cloud->requests())
        if (request.path == "/rest/public/1.0/events/getEvents") {
            auto body = json::parse(request.body);
            EXPECT_EQ(body["workgroupId"], "wg-7");
            // The request asks for a range one id wide: with a minEventId of 4, maxEventId has to
            // be 5.
            EXPECT_EQ(body["maxEventId"].get<std::int64_t>(), body["minEventId"].get<std::int64_t>() + 1);
            askedForEvents = true;
        }
    EXPECT_TRUE(askedForEvents);

    // The token never reaches a log line.
    m_events->stop();
    // Stopped first, so that no further line can be written once the log has been flushed and
    // searched.
    EXPECT_EQ(flushedLogText().find(m_token), std::string::npos);
}

TEST_F(CloudEventsTest, OwnChangesAreSkippedAndOtherDevicesAreNot)
{
    startEvents();
    m_events->handleObservationCommand("/#start-observing-Docs");
    m_events->handleObservationCommand("/#start-observing-Other");
    ASSERT_TRUE(waitForSubscription("/Other"));
    ASSERT_TRUE(m_invalidated.waitFor("/Other"));  // entering them
    ASSERT_TRUE(m_invalidated.waitFor("/Docs"));
    // Taken after both folders have had the refresh of being entered, so a further /Other can only
    // come from the events below.
    auto before = m_invalidated.paths();
    // Applied in id order: the own change first, then another device's change of the same user.
    m_cloud->postEvent({.action = "UPLOAD", .actionSource = "OVD", .syncClientId = "device-this",
                        .targetFilePath = "/Other/mine.txt", .userId = 7});
    // An event with a text for the user id. It has to be logged and skipped without holding up the
    // event posted after it.
    m_cloud->postRawEvent(json{{"targetFilePath", "/Other/broken"}, {"userId", "seven"}});
    // User and source are the same as in the own change; only the client id differs, so that alone
    // makes it another device's.
    m_cloud->postEvent({.action = "UPLOAD", .actionSource = "OVD", .syncClientId = "device-laptop",
                        .targetFilePath = "/Docs/theirs.txt", .userId = 7});
    // This event was posted last and events are applied in order, so once its refresh is here the
    // two before it have been dealt with.
    ASSERT_TRUE(m_invalidated.waitFor("/Docs", 2));
    // Brings out any refresh still waiting for its delay; otherwise a wrong one for /Other could
    // arrive after the count.
    m_events->finderUpdater()->flush();
    auto after = m_invalidated.paths();
    EXPECT_EQ(std::count(after.begin(), after.end(), "/Other"), std::count(before.begin(), before.end(), "/Other"));
    EXPECT_NE(flushedLogText().find("RED event had incomplete information"), std::string::npos);
}

TEST_F(CloudEventsTest, MalformedFramesNeverEndTheWatching)
{
    startEvents();
    m_events->handleObservationCommand("/#start-observing-Docs");
    ASSERT_TRUE(waitForSubscription("/Docs"));
    ASSERT_TRUE(m_invalidated.waitFor("/Docs"));  // entering it
    int readsBefore = accountReads();
    // Empty and blank text, text that is not JSON, an array in place of an object, a refused user,
    // then ids that are text, too large for 64 bits, negative and the largest signed 64-bit value;
    // last come very deep nesting and an object cut short.
    for (const std::string& frame :
         {std::string(""), std::string(" \t "), std::string("not json"), std::string("[1,2]"),
          std::string(R"({"errorCode":401})"), std::string(R"({"eventId":"abc"})"),
          std::string(R"({"eventId":99999999999999999999999})"), std::string(R"({"eventId":-4})"),
          std::string(R"({"eventId":9223372036854775807})"), std::string(100000, '['), std::string(R"({"a":)")})
        m_cloud->sendEventFrame(frame);
    writeCloudFile("Docs/after.txt", "x");
    // A proper event on the same connection. Its refresh shows that the frames before it were
    // taken and the watching went on.
    m_cloud->postEvent({.action = "UPLOAD", .actionSource = "WEB", .targetFilePath = "/Docs/after.txt", .userId = 9});
    ASSERT_TRUE(m_invalidated.waitFor("/Docs", 2));
    EXPECT_GT(accountReads(), readsBefore);  // the refused-user messages fetched the current account
    auto text = flushedLogText();
    EXPECT_NE(text.find("[OVEventWatcher] Orvane Web sockets user is unauthorized."), std::string::npos);
    EXPECT_NE(text.find("[OVEventWatcher] Orvane Web sockets did receive empty message."), std::string::npos);
    // The socket is still connected, so the watching did not just survive by giving up its
    // connection.
    EXPECT_TRUE(m_events->manager()->eventWatcher().socket()->isConnected());
}

TEST_F(CloudEventsTest, ADroppedConnectionReconnectsABoundedNumberOfTimes)
{
    constexpr int kAttempts = 3;
    // Drops the messages of earlier tests, since the lines about disconnecting are counted below.
    eventLogs().takeMessages();
    startEvents(kAttempts);
    m_events->handleObservationCommand("/#start-observing-Docs");
    ASSERT_TRUE(waitForSubscription("/Docs"));
    auto& watcher = m_events->manager()->eventWatcher();

    // A drop: the socket comes back by itself and subscribes again.
    auto handshakes = m_cloud->eventHandshakeCount();
    m_cloud->dropEventConnections();
    ASSERT_TRUE(waitForSubscription("/Docs", 2));
    EXPECT_EQ(m_cloud->eventHandshakeCount(), handshakes + 1);

    // While the service refuses, it tries kAttempts times and then stops trying.
    m_cloud->setEventSocketRefused(true);
    // Taken again after the successful reconnect, so that only the attempts made while the service
    // refuses are counted.
    handshakes = m_cloud->eventHandshakeCount();
    m_cloud->dropEventConnections();
    // Refused handshakes are counted by the cloud too, which is how the attempts can be waited
    // for.
    ASSERT_TRUE(m_cloud->waitForEventHandshakes(handshakes + kAttempts, kWait));
    // Every refusal has reached the watcher: the drop and kAttempts failed handshakes.
    ASSERT_TRUE(waitUntil([&] {
        // Log lines are written on a queue of their own, so it is flushed before the messages are
        // read.
        DKLogger::sharedInstance()->flush();
        auto messages = eventLogs().messages();
        // 2 + 3 = 5 lines: one for each of the two drops and one for each of the three refused
        // handshakes.
        return std::count(messages.begin(), messages.end(), "Orvane Web socket disconnected.") >= 2 + kAttempts;
    }));
    // Lets the watcher finish what it has queued, so the state read below is its final one and not
    // that between two attempts.
    watcher.flush();
    EXPECT_EQ(watcher.reconnectAttempts(), kAttempts);
    EXPECT_FALSE(watcher.hasPendingReconnect());
    // The count still stands at the three attempts, so no fourth one was made after the bound.
    EXPECT_EQ(m_cloud->eventHandshakeCount(), handshakes + kAttempts);
    EXPECT_FALSE(watcher.socket()->isConnected());

    // The next change of the observed list connects again.
    m_cloud->setEventSocketRefused(false);
    // Giving up is not final: observing one more folder makes the watcher connect again without a
    // restart.
    m_events->handleObservationCommand("/#start-observing-Other");
    ASSERT_TRUE(waitForSubscription("/Other")) << "handshakes " << m_cloud->eventHandshakeCount() << "\n" << flushedLogText();
}

TEST_F(CloudEventsTest, ConnectivityClosesAndReopensTheSocketAndRedrawsOpenFolders)
{
    startEvents();
    // This offline path lies under /Docs, so /Docs is related to it and stays observed when the
    // connectivity goes, while /Other is not.
    m_events->setSubscribedPaths({"/Docs/Offline"});
    m_events->handleObservationCommand("/#start-observing-Docs");
    m_events->handleObservationCommand("/#start-observing-Other");
    ASSERT_TRUE(waitForSubscription("/Other"));
    ASSERT_TRUE(m_invalidated.waitFor("/Docs"));  // entering it

    // Offline: the socket closes, the folders related to no offline path are forgotten, the open ones
    // are redrawn.
    m_events->connectivityChanged(false);
    ASSERT_TRUE(waitUntil([&] { return m_cloud->openEventConnections() == 0; }));
    // The refreshes of /Docs add up through the test: the first on entering, the second on going
    // offline, the third on coming back.
    ASSERT_TRUE(m_invalidated.waitFor("/Docs", 2));
    auto& watcher = m_events->manager()->eventWatcher();
    EXPECT_TRUE(watcher.isPathObserved("/Docs"));
    EXPECT_FALSE(watcher.isPathObserved("/Other"));

    // Online again: the socket reconnects and subscribes to what is still observed.
    auto subscriptions = m_cloud->eventSubscriptions().size();
    m_events->connectivityChanged(true);
    ASSERT_TRUE(waitUntil([&] { return m_cloud->eventSubscriptions().size() > subscriptions; }));
    // The list has to be exactly this one: /Other was forgotten while offline and must not come
    // back with the connection.
    EXPECT_EQ(m_cloud->eventSubscriptions().back()["eventFolderList"], json::array({"/Docs"}));
    ASSERT_TRUE(m_invalidated.waitFor("/Docs", 3));

    // The cloud configuration switches events off, then on again.
    m_events->setRedEnabled(false);
    ASSERT_TRUE(waitUntil([&] { return m_cloud->openEventConnections() == 0; })) << flushedLogText();
    subscriptions = m_cloud->eventSubscriptions().size();
    m_events->setRedEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return m_cloud->eventSubscriptions().size() > subscriptions; }));
    // Switching back on has to give one connection, not a second one beside a leftover.
    EXPECT_EQ(m_cloud->openEventConnections(), 1u);

    // The folder was moved away in the volume: nothing under it is followed any more.
    m_events->handleObservationCommand("/Docs/#start-observing-Sub");
    ASSERT_TRUE(waitForSubscription("/Docs/Sub"));
    // Observing stops for the folder and for what lies under it, so /Docs/Sub goes together with
    // /Docs.
    m_events->stopObservingAllPaths("/Docs");
    // The cloud is told that nothing is observed by an empty text in place of the list, not by an
    // empty array.
    ASSERT_TRUE(waitUntil([&] { return m_cloud->eventSubscriptions().back()["eventFolderList"] == ""; }));
    EXPECT_FALSE(watcher.pathsArray());
}

// A connection still being made when the events are switched off, or when the connectivity goes, is
// closed once it completes instead of staying open against the switch.
TEST_F(CloudEventsTest, AConnectionCompletedAfterTheEventsWentOffIsClosed)
{
    startEvents();
    m_events->handleObservationCommand("/#start-observing-Docs");
    ASSERT_TRUE(waitForSubscription("/Docs"));
    auto& watcher = m_events->manager()->eventWatcher();
    // Counts the connections that were completed, as the client logged them. The log is flushed
    // first, so a connection just made is not missed.
    auto connections = [] {
        DKLogger::sharedInstance()->flush();
        auto messages = eventLogs().messages();
        return std::count(messages.begin(), messages.end(), "Orvane successfully connected to web sockets.");
    };
    // Two ways of going off, each with the call that undoes it, so both run through the same
    // steps.
    struct Case {
        const char* name;
        std::function<void()> off;
        std::function<void()> on;
    };
    const std::vector<Case> cases = {
        {"events switched off", [&] { m_events->setRedEnabled(false); }, [&] { m_events->setRedEnabled(true); }},
        {"connectivity gone", [&] { m_events->connectivityChanged(false); }, [&] { m_events->connectivityChanged(true); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The dropped connection is made again by itself; its handshake waits at the cloud.
        m_cloud->setEventHandshakesHeld(true);
        const auto connected = connections();
        m_cloud->dropEventConnections();
        ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait));
        test.off();
        // The watcher has to have taken in the switch before the handshake is let go; otherwise
        // the connection could complete first and the case would be an ordinary disconnect.
        watcher.flush();
        // Holding ends before the waiting handshake is released, so the one made after switching
        // on again is not held as well.
        m_cloud->setEventHandshakesHeld(false);
        m_cloud->releaseHeldRequests();
        // The connection really was completed. Without this wait, the check for none open could
        // pass before it was ever made.
        ASSERT_TRUE(waitUntil([&] { return connections() > connected; })) << flushedLogText();
        // Both ends are asked: the cloud has no open connection and the client does not think
        // itself connected.
        EXPECT_TRUE(waitUntil([&] { return m_cloud->openEventConnections() == 0 && !watcher.socket()->isConnected(); }))
            << "the connection stays open";

        const auto subscriptions = m_cloud->eventSubscriptions().size();
        test.on();
        ASSERT_TRUE(waitUntil([&] { return m_cloud->eventSubscriptions().size() > subscriptions; })) << flushedLogText();
        // One connection is open again, which is also the state the next case starts from.
        EXPECT_EQ(m_cloud->openEventConnections(), 1u);
    }
}
