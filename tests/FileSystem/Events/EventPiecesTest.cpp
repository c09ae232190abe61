// The pieces of the cloud events without a network: event decoding, message classification, the
// subscription message, the discovery answer, batching of event ids, the Finder updater's paths and
// filters, and the event manager's signals, observation list and refresh rules.
#include <unistd.h>

#include <atomic>
#include <fstream>

#include <gtest/gtest.h>

#include "FileSystem/Events/FileSystemREDEvent.h"
#include "FileSystem/Events/FileSystemREDEventManager.h"
#include "FileSystem/Events/OVEventWatcher.h"
#include "FileSystem/Events/REDSocket.h"
#include "FileSystem/Events/REDSocketProvider.h"
#include "FileSystem/Events/RedEvent.h"
#include "FileSystem/Metadata/DKPathDeleteContainerProtocol.h"
#include "tests/FileSystem/Events/EventsTestSupport.h"

using namespace std::chrono_literals;
using json = nlohmann::json;

TEST(RedEvent, DecodesMembersAndRefusesWrongTypes)
{
    struct Case {
        json object;
        bool decodes;
    };
    const Case cases[] = {
        {json::object(), true},
        {{{"action", "DELETE_FOLDER"}, {"actionSource", "OVD"}, {"syncClientId", "d"}, {"targetFilePath", "/a"}, {"userId", 7}}, true},
        {{{"userId", nullptr}, {"other", 1}}, true},
        {{{"userId", "7"}}, false},
        {{{"userId", -1}}, false},
        {{{"targetFilePath", 3}}, false},
        {json::array({1}), false},
        {json("text"), false},
    };
    for (const auto& [object, decodes] : cases) {
        auto decoded = RedEvent::decodeFrom(object);
        EXPECT_EQ(decoded.has_value(), decodes) << object.dump();
    }
    auto full = RedEvent::decodeFrom(cases[1].object);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->action, "DELETE_FOLDER");
    EXPECT_EQ(full->userId, 7u);
    EXPECT_EQ(full->targetFilePath, "/a");
}

TEST(FileSystemREDEvent, ReadsEventIdsOfMessages)
{
    struct Case {
        json message;
        std::optional<std::int64_t> id;
    };
    const Case cases[] = {
        {{{"eventId", 42}}, 42},
        {{{"eventId", "17"}}, 17},
        {{{"eventId", 3.0}}, 3},
        {{{"eventId", "17x"}}, std::nullopt},
        {{{"eventId", -5}}, std::nullopt},
        {{{"eventId", std::numeric_limits<std::int64_t>::max()}}, std::nullopt},  // max + 1 would overflow
        {{{"eventId", std::numeric_limits<std::uint64_t>::max()}}, std::nullopt},
        {{{"eventId", nullptr}}, std::nullopt},
        {{{"other", 1}}, std::nullopt},
        {json::array({1}), std::nullopt},
    };
    for (const auto& [message, id] : cases)
        EXPECT_EQ(FileSystemREDEvent::eventIdFromMessage(message), id) << message.dump();
}

TEST(FileSystemREDEvent, BatchesIdsAndKeepsThoseOfAFailedRequest)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::set<std::int64_t>> batches;
    bool fail = true;
    FileSystemREDEvent event(
        [&](const std::set<std::int64_t>& ids) {
            std::lock_guard lock(mutex);
            batches.push_back(ids);
            bool answer = !fail;
            fail = false;
            changed.notify_all();
            return answer;
        },
        {.refreshTimeout = std::chrono::hours(1), .afterFailure = std::chrono::hours(2)});
    for (auto id : {9, 3, 5})
        event.notifyWithJson({{"eventId", id}});
    event.notifyWithJson({{"message", "no id"}});
    event.refreshNow();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return batches.size() >= 1; }));
    }
    EXPECT_TRUE(waitUntil([&] { return event.refreshTimeout() == std::chrono::hours(2); }));
    event.notifyWithJson({{"eventId", 12}});
    event.refreshNow();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return batches.size() >= 2; }));
    }
    // The failed batch comes again with the id that arrived meanwhile, smallest to largest.
    EXPECT_EQ(batches[0], (std::set<std::int64_t>{3, 5, 9}));
    EXPECT_EQ(batches[1], (std::set<std::int64_t>{3, 5, 9, 12}));
    EXPECT_EQ(event.pendingEventCount(), 0u);
}

TEST(OVEventWatcher, ClassifiesUnauthorizedMessages)
{
    struct Case {
        std::string text;
        bool unauthorized;
    };
    const Case cases[] = {
        {R"({"errorCode":401})", true},   {R"({"errorCode":"401"})", true}, {R"([1,2])", true},
        {"not json", true},               {"\"text\"", true},               {"\xff\xfe", true},
        {R"({"errorCode":403})", false},  {R"({"eventId":5})", false},      {R"({"errorCode":"x"})", false},
    };
    for (const auto& [text, unauthorized] : cases)
        EXPECT_EQ(OVEventWatcher::isUserUnauthorized(text), unauthorized) << text;
}

TEST(REDSocket, SubscriptionMessageHasItsSevenMembers)
{
    REDAccount account{"secret-token", "acme", "device-1", 7, "wg"};
    auto message = REDSocket::subscriptionMessage(account, std::vector<std::string>{"/Docs", "/Shared/A"});
    EXPECT_EQ(message, (json{{"workgroupName", "acme"},
                             {"oauthToken", "secret-token"},
                             {"oauthVersion", "2.0"},
                             {"eventRequestType", "subscribe"},
                             {"excludeSubfoldersChanges", "true"},
                             {"includedSameDeviceActionSources", {"OVD_SYNC"}},
                             {"eventFolderList", {"/Docs", "/Shared/A"}}}));
    EXPECT_EQ(REDSocket::subscriptionMessage(account, std::nullopt)["eventFolderList"], json(""));
    EXPECT_EQ(REDSocket::subscriptionMessage(account, std::vector<std::string>{})["eventFolderList"], json::array());
}

TEST(REDSocketProvider, ReadsTheEndpointOfTheDiscovery)
{
    struct Case {
        std::optional<json> response;
        std::optional<std::string> url;
        double validity;
    };
    const Case cases[] = {
        {json{{"events", {{"url", "events.example.com"}}}}, "wss://events.example.com/event/1.0/watch/file_system", 43200},
        {json{{"events", {{"url", "127.0.0.1:8443"}}}, {"refreshInterval", 600}}, "wss://127.0.0.1:8443/event/1.0/watch/file_system", 600},
        {json{{"events", {{"url", "h"}}}, {"refreshInterval", "600"}}, "wss://h/event/1.0/watch/file_system", 43200},
        {json{{"events", {{"url", "h"}}}, {"refreshInterval", -1}}, "wss://h/event/1.0/watch/file_system", 43200},
        {json{{"events", {{"url", "evil.com/x?y#"}}}}, std::nullopt, 0},
        {json{{"events", {{"url", 5}}}}, std::nullopt, 0},
        {json{{"events", "h"}}, std::nullopt, 0},
        {json::object(), std::nullopt, 0},
        {std::nullopt, std::nullopt, 0},
    };
    for (const auto& [response, url, validity] : cases) {
        auto endpoint = REDSocketProvider::endpointFromDiscovery(response, "wss");
        ASSERT_EQ(endpoint.has_value(), url.has_value()) << (response ? response->dump() : "none");
        if (endpoint) {
            EXPECT_EQ(endpoint->url, *url);
            EXPECT_EQ(endpoint->validityInterval.count(), validity);
        }
    }
}

TEST(REDSocketProvider, FailedDiscoveryLeavesNoSocketAndRetriesLater)
{
    MemoryEventServiceAPI api;
    auto queue = DispatchQueue::createSerial("test.events.provider");
    auto provider = REDSocketProvider::create(api, {}, "agent", REDAccount{}, queue, REDSocketProvider::Options());
    queue->sync([&] { provider->createSocket(); });
    EXPECT_FALSE(provider->socket());
    EXPECT_EQ(provider->scheduledUpdateDelay(), std::chrono::duration<double>(300));
    {
        std::lock_guard lock(api.mutex);
        api.discovery = json{{"events", {{"url", "127.0.0.1:1"}}}, {"refreshInterval", 600}};
    }
    queue->sync([&] { provider->updateSocket(); });
    auto first = provider->socket();
    ASSERT_TRUE(first);
    EXPECT_EQ(provider->scheduledUpdateDelay(), std::chrono::duration<double>(600));
    // The same URL again: the socket stays.
    queue->sync([&] { provider->updateSocket(); });
    EXPECT_EQ(provider->socket(), first);
    // A new account reaches the current socket's next subscription.
    provider->setAccount(REDAccount{"new-token", "acme", "device", 1, "wg"});
    EXPECT_EQ(first->account().accessToken, "new-token");
    provider->stop();
}

class FinderUpdaterTest : public ::testing::Test {
protected:
    // The log recorder is in place before anything logs (each test may run alone).
    void SetUp() override { eventLogs(); }
    RecordingInvalidation m_invalidated;
};

TEST_F(FinderUpdaterTest, InvalidatesVolumePathsOfCloudPaths)
{
    struct Case {
        std::string startPath;
        std::string cloudPath;
        std::string volumePath;
    };
    const Case cases[] = {
        {"/Shared/Team", "/Shared/Team/Docs", "/Docs"},
        {"/Shared/Team", "/Shared/Team", "/"},
        {"/Shared/Team", "/Other/Docs", "/Other/Docs"},
        {"", "/Docs/A", "/Docs/A"},
        {"/", "/Docs/A", "/Docs/A"},
    };
    for (const auto& [startPath, cloudPath, volumePath] : cases) {
        auto updater = FinderUpdater::create(startPath);
        RecordingInvalidation invalidated;
        updater->setInvalidation(invalidated.link());
        updater->updateFinderAtPath(cloudPath);
        updater->flush();
        EXPECT_EQ(invalidated.paths(), std::vector<std::string>{volumePath}) << startPath << " " << cloudPath;
    }
}

TEST_F(FinderUpdaterTest, DoesNothingWithoutVolumeOrWhenTheFilterRefuses)
{
    auto updater = FinderUpdater::create("");
    eventLogs().takeMessages();
    updater->updateFinderAtPath("/Unmounted");
    updater->flush();
    DKLogger::sharedInstance()->flush();
    for (const auto& message : eventLogs().takeMessages())
        EXPECT_NE(message, "Refresh finder");

    updater->setInvalidation(m_invalidated.link());
    bool filterAsked = false;
    updater->updateFinderAtPath("/Refused", 10ms, [&] {
        filterAsked = true;
        return false;
    });
    updater->updateFinderAtPath("/Later", 30ms);
    updater->updateFinderAtPath("/Sooner", 0ms);
    ASSERT_TRUE(m_invalidated.waitFor("/Later"));
    EXPECT_TRUE(filterAsked);
    // In the order of the time points; the refused one never.
    EXPECT_EQ(m_invalidated.paths(), (std::vector<std::string>{"/Sooner", "/Later"}));
    updater->setInvalidation([](const std::string& path) -> Status {
        return std::unexpected(Error::make("test", 5, "cannot invalidate " + path));
    });
    updater->updateFinderAtPath("/Failing");
    updater->flush();
    EXPECT_NE(flushedLogText().find("Refreshing directory failed"), std::string::npos);
}

namespace {

// Whether a thread of this process (by its kernel id) sleeps: blocked in a wait, not running.
bool threadIsAsleep(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string text;
    std::getline(stat, text);
    auto nameEnd = text.rfind(')');  // the state follows the program's name in parentheses
    return nameEnd != std::string::npos && nameEnd + 2 < text.size() && text[nameEnd + 2] == 'S';
}

}  // namespace

// An invalidation calls into the kernel, which may be slow: the updater answers meanwhile, and clearing
// the volume returns only after the call ended, so the volume may be destroyed right after.
TEST_F(FinderUpdaterTest, AnInvalidationInProgressBlocksOnlyTheClearingOfTheVolume)
{
    auto updater = FinderUpdater::create("");
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    updater->setInvalidation([&](const std::string&) -> Status {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        return {};
    });
    updater->updateFinderAtPath("/Slow");
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return entered; }));
    }
    EXPECT_TRUE(updater->hasUserFileSystem());  // would wait behind the call if it held the lock

    std::atomic<bool> cleared = false;
    std::atomic<pid_t> clearingThread = 0;
    std::thread clearing([&] {
        clearingThread = ::gettid();
        updater->setInvalidation(nullptr);
        cleared = true;
    });
    // The clearing thread has come to a stop (it waits for the call), or it is done.
    EXPECT_TRUE(waitUntil([&] { return cleared || (clearingThread != 0 && threadIsAsleep(clearingThread)); }));
    EXPECT_FALSE(cleared) << "the volume was let go while an invalidation still used it";
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    clearing.join();
    EXPECT_TRUE(cleared);
    EXPECT_FALSE(updater->hasUserFileSystem());
}

namespace {

class MarkedDeletions final : public DKPathDeleteContainerProtocol {
public:
    void scheduleDeleteAtPath(const std::string&, std::optional<double>) override {}
    void markDeletedAtPath(const std::string&, std::optional<double>) override {}
    void unmarkPathDeleted(const std::string&) override {}
    void invalidateDeletedPaths() override {}
    bool isPathMarkedDeleted(const std::string& path) override { return path == "/Gone"; }
    bool isPathMarkedDeleted(const std::string& path, std::optional<double>) override { return path == "/Gone"; }
};

}  // namespace

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eventLogs();  // the log recorder is in place before anything logs (each test may run alone)
        makeManager("");
    }
    void TearDown() override
    {
        if (m_manager)
            m_manager->stop();
    }
    void makeManager(const std::string& startPath)
    {
        if (m_manager)
            m_manager->stop();
        m_updater = FinderUpdater::create(startPath);
        m_updater->setInvalidation(m_invalidated.link());
        FileSystemREDEventManager::Dependencies dependencies;
        dependencies.clearCacheForPath = [this](const std::string& path) {
            std::lock_guard lock(m_mutex);
            m_cleared.push_back(path);
        };
        dependencies.api = &m_api;
        dependencies.finderUpdater = m_updater;
        dependencies.pathDeleteContainer = &m_deletions;
        dependencies.currentAccount = [] { return REDAccount{"token", "acme", "this-device", 7, "wg-1"}; };
        dependencies.batchTiming = {.refreshTimeout = std::chrono::hours(1), .afterFailure = std::chrono::hours(1)};
        dependencies.refreshAfterEvent = 20ms;
        dependencies.refreshAfterEntering = 20ms;
        dependencies.now = [this] { return m_now; };
        m_manager = FileSystemREDEventManager::create(std::move(dependencies));
    }
    std::vector<std::string> observed() { return m_manager->eventWatcher().pathsArray().value_or(std::vector<std::string>{}); }
    std::vector<std::string> cleared()
    {
        std::lock_guard lock(m_mutex);
        return m_cleared;
    }

    MemoryEventServiceAPI m_api;
    MarkedDeletions m_deletions;
    RecordingInvalidation m_invalidated;
    std::shared_ptr<FinderUpdater> m_updater;
    std::shared_ptr<FileSystemREDEventManager> m_manager;
    DKCacheTimeBasedExpirationPolicy<std::string>::Clock::time_point m_now{};
    std::mutex m_mutex;
    std::vector<std::string> m_cleared;
};

TEST_F(EventManagerTest, ObservationSignalsChangeTheObservedList)
{
    struct Step {
        std::string lookup;
        bool handled;
        std::vector<std::string> observedAfter;
    };
    const Step steps[] = {
        {"/Shared/#start-observing-Docs", true, {"/Shared/Docs"}},
        {"/Shared/Docs/#start-observing-Sub", true, {"/Shared/Docs", "/Shared/Docs/Sub"}},
        {"/Shared/#start-observing-DocsX", true, {"/Shared/Docs", "/Shared/Docs/Sub", "/Shared/DocsX"}},
        {"/Shared/#start-observing-Docs", true, {"/Shared/Docs", "/Shared/Docs/Sub", "/Shared/DocsX"}},
        {"/#start-observing-", true, {"/Shared/Docs", "/Shared/Docs/Sub", "/Shared/DocsX"}},  // the root: never
        {"/#start-observing-Gone", true, {"/Shared/Docs", "/Shared/Docs/Sub", "/Shared/DocsX"}},  // marked deleted
        {"/Shared/Docs/plain.txt", false, {"/Shared/Docs", "/Shared/Docs/Sub", "/Shared/DocsX"}},
        {"/Shared/#end-observing-DocsX", true, {"/Shared/Docs", "/Shared/Docs/Sub"}},
        {"/Shared/#end-observing-all-Docs", true, {}},
    };
    for (const auto& [lookup, handled, observedAfter] : steps) {
        EXPECT_EQ(m_manager->handleREDEvent(lookup), handled) << lookup;
        EXPECT_EQ(observed(), observedAfter) << lookup;
    }
    // Without an endpoint no socket exists, and nothing was subscribed.
    m_manager->eventWatcher().flush();
    EXPECT_FALSE(m_manager->eventWatcher().socket());
}

TEST_F(EventManagerTest, EnteringAFolderRefreshesItUnlessListedLately)
{
    m_manager->willRefreshDirectoryAtPath("/Listed");
    m_manager->startObservingPath("/Listed");
    m_manager->startObservingPath("/Fresh");
    ASSERT_TRUE(m_invalidated.waitFor("/Fresh"));
    m_updater->flush();
    EXPECT_FALSE(m_invalidated.contains("/Listed"));
    // Five seconds later the listing is no longer recent.
    m_manager->stopObservingPath("/Listed");
    m_now += 6s;
    m_manager->startObservingPath("/Listed");
    EXPECT_TRUE(m_invalidated.waitFor("/Listed"));
}

TEST_F(EventManagerTest, AppliesEventsOfOpenFoldersOnly)
{
    m_manager->startObservingPath("/Docs");
    m_manager->startObservingPath("/Mine");
    m_manager->startObservingPath("/Docs/Old");
    m_manager->startObservingPath("/Docs/Old/Deeper");
    ASSERT_TRUE(m_invalidated.waitFor("/Docs/Old/Deeper"));
    json events = json::array();
    for (int i = 0; i < 10; ++i)
        events.push_back({{"targetFilePath", "/Docs/file" + std::to_string(i)}, {"userId", 8}, {"actionSource", "WEB"}});
    events.push_back({{"targetFilePath", "/Mine/own.txt"}, {"userId", 7}, {"actionSource", "OVD"}, {"syncClientId", "this-device"}});
    events.push_back({{"targetFilePath", "/Closed/x"}, {"userId", 8}});
    events.push_back({{"targetFilePath", "/Docs/Old"}, {"action", "DELETE_FOLDER"}, {"userId", 8}});
    events.push_back({{"targetFilePath", "/Docs/bad"}, {"userId", "8"}});
    events.push_back({{"userId", 8}});
    events.push_back(json::array({1}));
    {
        std::lock_guard lock(m_api.mutex);
        m_api.payload = events;
    }
    m_manager->redEvent().notifyWithJson({{"eventId", 30}});
    m_manager->redEvent().notifyWithJson({{"eventId", 21}});
    m_manager->redEvent().refreshNow();
    ASSERT_TRUE(m_invalidated.waitFor("/Docs", 2));
    m_updater->flush();
    {
        std::lock_guard lock(m_api.mutex);
        ASSERT_FALSE(m_api.ranges.empty());
        EXPECT_EQ(m_api.ranges.front(), (std::pair<std::int64_t, std::int64_t>{21, 30}));
        EXPECT_EQ(m_api.lastWorkgroupId, "wg-1");
    }
    // Ten changes of one folder: one refresh, one cleared listing. The own change, the closed folder and
    // the undecodable events: none.
    auto paths = m_invalidated.paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/Docs"), 2);  // entering it, then the events
    EXPECT_EQ(cleared(), std::vector<std::string>{"/Docs"});
    EXPECT_FALSE(m_invalidated.contains("/Closed"));
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/Mine"), 1);  // entering it only
    EXPECT_EQ(observed(), (std::vector<std::string>{"/Docs", "/Mine"}));
    EXPECT_NE(flushedLogText().find("RED event had incomplete information"), std::string::npos);
}

TEST_F(EventManagerTest, GoingOfflineKeepsOnlyFoldersRelatedToOfflinePaths)
{
    auto& watcher = m_manager->eventWatcher();
    for (const auto* path : {"/Offline/Sub", "/Top", "/Elsewhere", "/Offline"})
        watcher.startObservingPath(path);
    watcher.setSubscribedPaths({"/Offline", "/Top/Deep/Folder"});
    watcher.connectivityChanged(false);
    watcher.flush();
    EXPECT_EQ(observed(), (std::vector<std::string>{"/Offline/Sub", "/Top", "/Offline"}));
    EXPECT_FALSE(watcher.isConnected());
}

TEST_F(EventManagerTest, FinderRefreshCoversOpenFoldersBelowTheStartPath)
{
    makeManager("/Shared/Team");
    m_manager->eventWatcher().startObservingPath("/Shared/Team/Docs");
    m_updater->flush();
    RecordingInvalidation refreshed;
    m_updater->setInvalidation(refreshed.link());
    m_manager->eventWatcher().finderRefreshNotification();
    m_updater->flush();
    auto paths = refreshed.paths();
    std::sort(paths.begin(), paths.end());
    // /Shared/Team is the volume's root.
    EXPECT_EQ(paths, (std::vector<std::string>{"/", "/Docs"}));
}
