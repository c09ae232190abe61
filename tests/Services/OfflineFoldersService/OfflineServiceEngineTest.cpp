// The offline service with the stand-in sync engine as its real child: command-line changes of offline
// folders, at once or queued until their drive is mounted, reach the engine and come back as the drive's
// subscribed paths, refusals carry their texts, connected folders are registered and listed, and the
// offline_ calls answer while offline without reaching the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/Logger/Logger.h"
#include "Common/Unicode/Unicode.h"
#include "Components/AnalyticsEvents/ApplicationAnalyticsEvents.h"
#include "Components/DriveOperationCoordinators/DKCloudPathValidator.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Services/CommandLineService/CommandLineOfflineOperationsAdapter.h"
#include "Services/CommandLineService/DKCommandLineServiceFactory.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DesktopSync/DKDesktopSyncNotification.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Services/OfflineFoldersService/DKCommandLineParamPathProvider.h"
#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"
#include "Services/OfflineFoldersService/DKOfflineServiceFactory.h"
#include "tests/Services/DesktopSync/support/SyncEngineTestSupport.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;
using namespace sync_engine_test;

namespace {

class FixedConnectionMonitor final : public OVConnectionMonitorProtocol {
public:
    std::atomic<bool> online{true};
    bool hasInternetConnection() const override { return online; }
    bool isOnline() const override { return online; }
    std::vector<std::string> offlineDrivesIds() const override { return {}; }
    bool isInterfaceEnabled() const override { return true; }
    bool isSyncEnabled() const override { return true; }
    bool isAnyConnectionUnstable() const override { return false; }
    bool isConnectionUnstableForDriveId(const std::string&) const override { return false; }
    bool hasConnectionForDriveId(const std::string&) const override { return online; }
    bool hasAnyConnectionForDriveId(const std::string&) const override { return online; }
    bool hasLimitedConnectionForDriveId(const std::string&) const override { return false; }
    ConnectionObservationTokenPtr observe(Callback, ConnectionObservationOptions) override { return nullptr; }
    ConnectionObservationTokenPtr observeAll(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeSyncAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeConnectionQuality(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInterfaceAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeDomainConnections(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInternetConnection(Callback) override { return nullptr; }
};

// The cloud's folders, answered as the cloud spells them (letter case ignored on the way in).
class CloudFolders final : public DKCloudPathValidator {
public:
    explicit CloudFolders(std::set<std::string> folders) : DKCloudPathValidator(nullptr), m_folders(std::move(folders)) {}
    void validateCloudPath(const std::string& path, const Drive&, Completion completion) const override
    {
        for (const auto& folder : m_folders)
            if (Unicode::lowercased(folder) == Unicode::lowercased(path)) {
                completion(folder, std::nullopt);
                return;
            }
        completion(std::nullopt, std::nullopt);
    }

private:
    std::set<std::string> m_folders;
};

class RecordingNotices final : public DKOfflineServiceNotifications {
public:
    std::vector<std::string> seen() const
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    void showSubscribedPathNotification(std::size_t count) override { add("subscribed " + std::to_string(count)); }
    void showUnsubscribedPathNotification(std::size_t count) override { add("unsubscribed " + std::to_string(count)); }
    void showCanNotUnsubscribeAlert() override { add("cannot unsubscribe"); }
    void showConnectFolderIssueNotificationWithMessage(const std::string& message) override { add("connect issue " + message); }
    void showNotificationFolderWillBeNoLongerSynced(std::size_t) override { add("no longer synced"); }
    void showNotificationNoSnapshot() override { add("no snapshot"); }
    void showNotificationNotEnoughDiskSpace(std::int64_t) override { add("not enough space"); }
    void showNotificationLowDiskSpace(double, std::int64_t) override { add("low space"); }
    void showNotificationSyncingNotAllowedForPath(const std::string&, std::int64_t) override { add("not allowed"); }
    void showInternetConnectionRequired() override { add("internet required"); }
    void showOnlineConnectionRequired() override { add("online required"); }
    void showCloudStartPathUnderSharedForAllMountedDrives() override { add("under shared"); }
    void showUnsyncedContentMoved() override { add("unsynced moved"); }
    void showConnectedFolderRegistered(bool) override { add("registered"); }
    void showConnectedFolderUnregistered(bool) override { add("unregistered"); }
    void askAllowSyncingForPath(const std::string&, std::int64_t, std::function<void(bool)> answer) override { answer(true); }
    void askRemoveCloudFolder(const std::string&, std::function<void(RemoveCloudFolderChoice)> answer) override
    {
        answer(RemoveCloudFolderChoice::keepInCloud);
    }
    void askFolderNameClash(const std::string&, bool, std::function<void(FolderNameClashChoice)> answer) override
    {
        answer(FolderNameClashChoice::cancel);
    }
    void pickConnectedFolder(const std::string&, std::function<void(std::optional<std::pair<std::string, std::string>>)> picked) override
    {
        picked(std::nullopt);
    }

private:
    void add(std::string text)
    {
        std::lock_guard lock(m_mutex);
        m_seen.push_back(std::move(text));
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

// Takes "probe" and "subscription_changed" (which a handler of the service takes first). Records each call
// and whether two calls ever ran at once; an odd "n" fails.
class ProbeHandler final : public DKNamedEventsAsyncHandlersProtocol {
public:
    bool canHandleEventWithName(const std::string& name) override { return name == "probe" || name == "subscription_changed"; }
    void handleEventWithName(const std::string& name, const nlohmann::json& params, Success success, Failure failure) override
    {
        if (m_running.fetch_add(1) != 0)
            m_overlapped = true;
        std::this_thread::sleep_for(1ms);  // room for a second call to overlap, were it let in
        auto n = params.value("n", -1);
        {
            std::lock_guard lock(m_mutex);
            m_seen.push_back(name + " " + std::to_string(n));
        }
        m_running.fetch_sub(1);
        if (n % 2)
            failure(Error::make("probe", 1, "odd " + std::to_string(n)));
        else
            success({{"result", "ok"}});
    }
    std::vector<std::string> seen() const
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    bool overlapped() const { return m_overlapped; }

private:
    std::atomic<int> m_running{0};
    std::atomic<bool> m_overlapped{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

std::shared_ptr<Drive> demoDrive()
{
    return Drive::make("Demo", "DRIVE-1", "/home/u/Orvane/Demo", "", "ann", "example.orvane.test", "example.orvane.test",
                       "DEVICE-1", "/", 7);
}

class OfflineServiceEngineTest : public ::testing::Test {
protected:
    TemporaryFolder m_folder{"offline-engine"};
    std::filesystem::path m_appData = m_folder.path() / "SyncService";
    std::shared_ptr<RecordingLogBackend> m_log = std::make_shared<RecordingLogBackend>();
    std::shared_ptr<Logger> m_logger = std::make_shared<Logger>(Logger::Backends{m_log});
    std::shared_ptr<DKDesktopSyncManager> m_manager;
    std::shared_ptr<OVListenersDispatcher> m_events = OVListenersDispatcher::create();
    std::shared_ptr<FixedConnectionMonitor> m_monitor = std::make_shared<FixedConnectionMonitor>();
    std::shared_ptr<RecordingNotices> m_notices = std::make_shared<RecordingNotices>();
    std::shared_ptr<DKOfflineService> m_service;
    std::shared_ptr<CommandLineOfflineOperationsAdapter> m_commandLine;
    std::shared_ptr<Drive> m_drive = demoDrive();
    std::mutex m_analyticsMutex;
    std::vector<std::shared_ptr<AnalyticsEvent>> m_analytics;  // in the order fired

    std::vector<std::shared_ptr<AnalyticsEvent>> analytics()
    {
        std::lock_guard lock(m_analyticsMutex);
        return m_analytics;
    }

    void SetUp() override
    {
        auto lifecycle = standInConfiguration(m_folder.path());
        lifecycle.logger = m_logger;
        auto transport = DKIPCTransportConfiguration::configuration(*lifecycle.apiEndpoint, *lifecycle.notifyEndpoint,
                                                                    DKIPCTransportConfiguration::client);
        transport.receiveTimeout = 5s;
        m_manager = DKDesktopSyncManagerFactory::managerWithTransportConfiguration(transport, lifecycle);
        ASSERT_TRUE(m_manager->run()) << m_log->text();

        DKOfflineServiceFactory::Parts parts;
        parts.service.desktopSyncManager = m_manager;
        parts.service.listenersDispatcher = m_events;
        parts.service.notifications = m_notices;
        parts.service.logger = m_logger;
        parts.service.fireAnalyticsEvent = [this](std::shared_ptr<AnalyticsEvent> event) {
            std::lock_guard lock(m_analyticsMutex);
            m_analytics.push_back(std::move(event));
        };
        parts.connectionMonitor = m_monitor;
        m_service = DKOfflineServiceFactory::offlineService(std::move(parts));
        ASSERT_TRUE(m_service->start());
        m_events->fireEvent(std::make_shared<DrivesServiceMountedDriveEvent>(m_drive, nullptr));
        ASSERT_TRUE(waitFor([&] { return m_service->connectedDrives().contains("DRIVE-1"); }));

        std::weak_ptr<DKOfflineService> weak = m_service;
        auto provider = DKCommandLineParamPathProviderFactory::commandLineParamPathProvider(
            [weak](const std::string& driveId) {
                auto service = weak.lock();
                return service ? service->subscribedPathsForDriveID(driveId) : std::vector<SubscribedPath>{};
            },
            std::make_shared<CloudFolders>(std::set<std::string>{"/Documents", "/Documents/Old", "/Documents/Docs", "/Projects/Work"}));
        m_commandLine = std::make_shared<CommandLineOfflineOperationsAdapter>(m_service, provider);
    }
    void TearDown() override
    {
        m_commandLine.reset();
        m_service.reset();
        if (!m_manager)
            return;
        m_manager->terminating();
        (void)m_manager->lifecycleManager()->terminate();
        m_manager->lifecycleManager()->waitUntilEnded(10s);
    }

    std::string listed()
    {
        // In path order (the container keeps its own).
        std::set<std::string> entries;
        for (const auto& entry : m_service->subscribedPathsForDriveID("DRIVE-1"))
            entries.insert(entry.path() + ":" + std::to_string(static_cast<int>(entry.status())) + " ");
        std::string text;
        for (const auto& entry : entries)
            text += entry;
        return text;
    }
    Status perform(CommandLineFolderOperation operation, const std::string& path, const std::string& cloudPath = {})
    {
        return m_commandLine->perform(operation, *m_drive, path, cloudPath);
    }
    std::string refusal(CommandLineFolderOperation operation, const std::string& path)
    {
        auto result = perform(operation, path);
        return result ? std::string("accepted") : result.error().localizedDescription();
    }
    std::vector<std::string> requestsNamed(const std::string& method)
    {
        std::vector<std::string> found;
        for (const auto& request : journal(m_appData))
            if (request.value("method", "") == method)
                found.push_back(request.value("params", nlohmann::json::object()).dump());
        return found;
    }
};

}  // namespace

TEST_F(OfflineServiceEngineTest, SubscribeExcludeIncludeUnsubscribeRoundTripsThroughTheEngine)
{
    using Op = CommandLineFolderOperation;
    ASSERT_TRUE(perform(Op::subscribe, "/documents/")) << m_log->text();
    // The engine confirms: its list comes back with the cloud's spelling, synced.
    ASSERT_TRUE(waitFor([&] { return listed() == "/Documents:1 "; })) << listed();
    auto sent = requestsNamed("subscribe_path");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("\"/Documents\""), std::string::npos) << sent[0];

    EXPECT_EQ(refusal(Op::subscribe, "/Documents"), "Path is already subscribed");
    EXPECT_EQ(refusal(Op::subscribe, "/Shared/"), "/Shared cannot be subscribed");
    EXPECT_EQ(refusal(Op::subscribe, "/"), "/ cannot be subscribed");
    EXPECT_EQ(refusal(Op::subscribe, "/Nowhere"), "Unable to subscribe path that doesn't exist");
    EXPECT_EQ(refusal(Op::include, "/Documents/Docs"), "Path is already included");
    EXPECT_EQ(refusal(Op::exclude, "/Projects/Work"), "Cannot exclude unsubscribed path");

    ASSERT_TRUE(perform(Op::exclude, "/Documents/Old"));
    ASSERT_TRUE(waitFor([&] { return listed() == "/Documents/Old:8 /Documents:1 "; })) << listed();
    EXPECT_EQ(refusal(Op::subscribe, "/Documents/Old"), "Cannot subscribe excluded path");
    EXPECT_EQ(refusal(Op::exclude, "/Documents/Old"), "Path is already excluded");

    ASSERT_TRUE(perform(Op::include, "/Documents/Old"));
    ASSERT_TRUE(waitFor([&] { return listed() == "/Documents:1 "; })) << listed();

    ASSERT_TRUE(perform(Op::unsubscribe, "/DOCUMENTS"));
    ASSERT_TRUE(waitFor([&] { return listed().empty(); })) << listed();
    EXPECT_EQ(refusal(Op::unsubscribe, "/Documents"), "No subscription for the given path exists");
    auto notices = m_notices->seen();
    EXPECT_NE(std::find(notices.begin(), notices.end(), "subscribed 1"), notices.end());
    EXPECT_NE(std::find(notices.begin(), notices.end(), "unsubscribed 1"), notices.end());
}

// The commands the command line left pending arrive as events on the bus once the drive is back.
TEST_F(OfflineServiceEngineTest, PendingCommandEventsReachTheEngineAfterStart)
{
    m_events->fireEvent(std::make_shared<DKFolderSyncRequestedEvent>("DRIVE-1", "/Documents"));
    ASSERT_TRUE(waitFor([&] { return listed() == "/Documents:1 "; })) << listed() << m_log->text();
    m_events->fireEvent(std::make_shared<DKExcludePathRequestedEvent>("DRIVE-1", "/Documents/Old"));
    ASSERT_TRUE(waitFor([&] { return listed() == "/Documents/Old:8 /Documents:1 "; })) << listed();
    m_events->fireEvent(std::make_shared<DKIncludePathRequestedEvent>("DRIVE-1", "/Documents/Old"));
    ASSERT_TRUE(waitFor([&] { return listed() == "/Documents:1 "; })) << listed();
    m_events->fireEvent(std::make_shared<DKFolderUnsyncRequestedEvent>("DRIVE-1", "/Documents"));
    ASSERT_TRUE(waitFor([&] { return listed().empty(); })) << listed();

    std::filesystem::create_directories(m_folder.path() / "Work");
    auto local = std::filesystem::canonical(m_folder.path() / "Work");
    m_events->fireEvent(std::make_shared<DKFolderConnectionRequestedEvent>("DRIVE-1", local.string(), "/Projects/Work"));
    ASSERT_TRUE(waitFor([&] { return m_service->connectedFoldersForDriveID("DRIVE-1").size() == 1; })) << m_log->text();
    m_events->fireEvent(std::make_shared<DKFolderDisconnectionRequestedEvent>("DRIVE-1", local.string()));
    ASSERT_TRUE(waitFor([&] { return m_service->connectedFoldersForDriveID("DRIVE-1").empty(); }));
    auto reported = analytics();
    ASSERT_EQ(reported.size(), 2u);
    auto connectEvent = std::dynamic_pointer_cast<ConnectFolderAnalyticsEvent>(reported[0]);
    ASSERT_TRUE(connectEvent);
    EXPECT_EQ(connectEvent->actionSource, ActionSource::cli);
}

// The command line's queued commands, resolved when their drive is mounted, reach the engine through the
// request events: the path in the cloud's spelling, the connected folder as a command-line action.
TEST_F(OfflineServiceEngineTest, QueuedCommandLineCommandsReachTheEngineWhenTheirDriveIsMounted)
{
    DKCommandLineServiceCollaborators collaborators;
    collaborators.connectionMonitor = m_monitor;
    collaborators.offline = m_commandLine;
    collaborators.listenersDispatcher = m_events;
    auto commandLine = DKCommandLineServiceFactory::commandLineServiceWithServerCallbacksDispatcher(nullptr, collaborators);
    ASSERT_TRUE(commandLine->start());

    std::filesystem::create_directories(m_folder.path() / "Work");
    auto local = std::filesystem::canonical(m_folder.path() / "Work");
    ASSERT_TRUE(commandLine->scheduleSyncingFolder("/documents/", "DRIVE-1"));
    ASSERT_TRUE(commandLine->scheduleAddingConnectedFolder(local.string(), "/Projects/Work", "DRIVE-1"));
    commandLine->driveMounted(*m_drive);
    ASSERT_TRUE(waitFor([&] { return listed() == "/Documents:1 "; })) << listed() << m_log->text();
    ASSERT_TRUE(waitFor([&] { return m_service->connectedFoldersForDriveID("DRIVE-1").size() == 1; })) << m_log->text();
    auto reported = analytics();
    ASSERT_EQ(reported.size(), 1u);
    auto connectEvent = std::dynamic_pointer_cast<ConnectFolderAnalyticsEvent>(reported[0]);
    ASSERT_TRUE(connectEvent);
    EXPECT_EQ(connectEvent->actionSource, ActionSource::cli);

    // Resolved against the subscriptions as they are when the drive comes back.
    ASSERT_TRUE(commandLine->scheduleUnsyncingFolder("/DOCUMENTS", "DRIVE-1"));
    ASSERT_TRUE(commandLine->scheduleRemovingConnectedFolder(local.string(), "DRIVE-1"));
    commandLine->driveMounted(*m_drive);
    ASSERT_TRUE(waitFor([&] { return listed().empty(); })) << listed();
    ASSERT_TRUE(waitFor([&] { return m_service->connectedFoldersForDriveID("DRIVE-1").empty(); }));
    EXPECT_TRUE(commandLine->pendingSyncFoldersCommands().empty());
    EXPECT_TRUE(std::filesystem::is_directory(local));
}

TEST_F(OfflineServiceEngineTest, ConnectedFolderIsRegisteredListedAndRemovedKeepingTheLocalFolder)
{
    using Op = CommandLineFolderOperation;
    auto local = m_folder.path() / "Work";
    std::filesystem::create_directories(local);
    ASSERT_TRUE(perform(Op::connect, (m_folder.path() / "Work" / ".." / "Work/").string(), "/Projects/Work/")) << m_log->text();
    auto canonical = std::filesystem::canonical(local).string();
    ASSERT_TRUE(waitFor([&] { return m_service->connectedFoldersForDriveID("DRIVE-1").size() == 1; }));
    auto folder = m_service->connectedFoldersForDriveID("DRIVE-1").front();
    EXPECT_EQ(folder.localPath(), canonical);
    EXPECT_EQ(folder.cloudPath(), "/Projects/Work");
    auto sent = requestsNamed("register_connected_folder");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("\"cloud_path\":\"/Projects/Work/\""), std::string::npos) << sent[0];
    // Reported to analytics as a command-line action, with the cloud path as the user sees it.
    auto reported = analytics();
    ASSERT_EQ(reported.size(), 1u);
    auto connectEvent = std::dynamic_pointer_cast<ConnectFolderAnalyticsEvent>(reported[0]);
    ASSERT_TRUE(connectEvent) << reported[0]->kind();
    EXPECT_EQ(connectEvent->cloudPath, "/Projects/Work");
    EXPECT_EQ(connectEvent->localPath, canonical);
    EXPECT_EQ(connectEvent->driveID, "DRIVE-1");
    EXPECT_EQ(connectEvent->actionSource, ActionSource::cli);

    // A second registration of the same local folder is refused by the engine, with its message, and is
    // not reported.
    auto again = perform(Op::connect, canonical, "/Projects/Other");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().domain, DKOfflineService::kConnectedFoldersErrorDomain);
    EXPECT_EQ(analytics().size(), 1u);

    ASSERT_TRUE(perform(Op::disconnect, canonical));
    ASSERT_TRUE(waitFor([&] { return m_service->connectedFoldersForDriveID("DRIVE-1").empty(); }));
    EXPECT_TRUE(std::filesystem::is_directory(local));
    reported = analytics();
    ASSERT_EQ(reported.size(), 2u);
    auto disconnectEvent = std::dynamic_pointer_cast<DisconnectFolderAnalyticsEvent>(reported[1]);
    ASSERT_TRUE(disconnectEvent) << reported[1]->kind();
    EXPECT_EQ(disconnectEvent->localPath, canonical);
    EXPECT_EQ(disconnectEvent->driveID, "DRIVE-1");
    EXPECT_EQ(disconnectEvent->actionSource, ActionSource::cli);

    // Unmounting the drive publishes its folders as removed and forgets them.
    ASSERT_TRUE(perform(Op::connect, canonical, "/Projects/Work"));
    ASSERT_TRUE(waitFor([&] { return m_service->connectedFoldersForDriveID("DRIVE-1").size() == 1; }));
    m_events->fireEvent(std::make_shared<DrivesServiceUnmountedDriveEvent>(m_drive, nullptr));
    ASSERT_TRUE(waitFor([&] { return m_service->connectedFoldersForDriveID("DRIVE-1").empty(); }));
}

TEST_F(OfflineServiceEngineTest, OfflineCallsAnswerOkAndTellTheUserWithoutReachingTheEngine)
{
    m_monitor->online = false;
    std::optional<Error> error;
    auto reply = m_service->didReceiveCall("offline_subscribePaths", {{"driveId", "DRIVE-1"}, {"paths", {"/Documents"}}}, error);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (nlohmann::json{{"status", "ok"}}));
    reply = m_service->didReceiveCall("offline_includePaths", {{"driveId", "DRIVE-1"}, {"paths", {"/Documents"}}}, error);
    EXPECT_EQ(*reply, (nlohmann::json{{"status", "ok"}}));
    reply = m_service->didReceiveCall("offline_connectFolder", {{"path", "/tmp"}}, error);
    EXPECT_EQ(*reply, (nlohmann::json{{"status", "ok"}}));
    EXPECT_EQ(m_notices->seen(), (std::vector<std::string>{"internet required", "internet required", "online required"}));
    EXPECT_TRUE(requestsNamed("subscribe_path").empty());
    EXPECT_TRUE(requestsNamed("include_path").empty());

    reply = m_service->didReceiveCall("offline_loadAllSyncedPaths", {{"driveId", "DRIVE-1"}}, error);
    EXPECT_EQ(*reply, (nlohmann::json{{"driveId", "DRIVE-1"}, {"status", "no data"}}));
    reply = m_service->didReceiveCall("offline_loadSubscribedPaths", {{"driveId", "DRIVE-1"}}, error);
    EXPECT_EQ(*reply, (nlohmann::json{{"driveId", "DRIVE-1"}, {"subscribedPaths", nlohmann::json::array()}}));
    EXPECT_FALSE(m_service->didReceiveCall("offline_unknown", {}, error));
}

TEST_F(OfflineServiceEngineTest, EngineNotificationsAreHandledOneAtATimeInArrivalOrderAndFailuresAreLogged)
{
    auto probe = std::make_shared<ProbeHandler>();
    m_service->notificationsDispatcher()->registerHandler(probe);
    auto notify = [&](const std::string& method, nlohmann::json params) {
        m_service->desktopSyncManagerDidRecievedNotification(
            *m_manager, std::make_shared<DKDesktopSyncNotification>(method, std::move(params)));
    };
    notify("subscription_changed", nlohmann::json::object());
    notify("path_content_update", {{"drive_id", "DRIVE-1"}});
    notify("no_such_notification", nlohmann::json::object());
    std::vector<std::string> expected;
    for (int n = 0; n < 20; ++n) {
        notify("probe", {{"n", n}});
        expected.push_back("probe " + std::to_string(n));
    }

    ASSERT_TRUE(waitFor([&] { return probe->seen().size() >= expected.size(); }));
    EXPECT_EQ(probe->seen(), expected) << "the first handler that takes a name handles it, in arrival order";
    EXPECT_FALSE(probe->overlapped());

    auto failures = [&] {
        std::vector<std::string> found;
        for (const auto& record : m_log->records())
            if (record.message == "Notification ignored." || record.message == "Notification handling error")
                found.push_back(record.message + " " + std::to_string(record.level) + " " +
                                record.params.value("method", "") + ": " + record.params.value("error", ""));
        return found;
    };
    std::vector<std::string> expectedFailures = {
        "Notification ignored. 400 path_content_update: Cannot find handler for event: 'path_content_update'",
        "Notification handling error 200 no_such_notification: Cannot find handler for event: 'no_such_notification'",
    };
    for (int n = 1; n < 20; n += 2)
        expectedFailures.push_back("Notification handling error 200 probe: odd " + std::to_string(n));
    ASSERT_TRUE(waitFor([&] { return failures().size() >= expectedFailures.size(); })) << m_log->text();
    EXPECT_EQ(failures(), expectedFailures);
}
