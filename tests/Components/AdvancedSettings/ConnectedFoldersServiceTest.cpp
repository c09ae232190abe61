// The connected-folders page's model over the real offline service, with the stand-in sync engine as its
// child: connecting a local folder through the model reaches the engine with the cloud path it builds,
// the page's provider is told and lists the folder with its size, and disconnecting through the model
// (keeping the cloud folder) takes it out again while the local folder stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/Logger/Logger.h"
#include "Components/AdvancedSettings/ConnectedFoldersViewModel.h"
#include "Components/DrivesSettings/Adapters/AdvancedAdapters.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Services/OfflineFoldersService/DKOfflineServiceFactory.h"
#include "tests/Components/AdvancedSettings/AdvancedSettingsFakes.h"
#include "tests/Services/DesktopSync/support/SyncEngineTestSupport.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;
using namespace sync_engine_test;
using namespace advancedsettings_test;

namespace {

// Every question answered as a user keeping the cloud folder would.
class KeepingNotices final : public DKOfflineServiceNotifications {
public:
    void showSubscribedPathNotification(std::size_t) override {}
    void showUnsubscribedPathNotification(std::size_t) override {}
    void showCanNotUnsubscribeAlert() override {}
    void showConnectFolderIssueNotificationWithMessage(const std::string&) override {}
    void showNotificationFolderWillBeNoLongerSynced(std::size_t) override {}
    void showNotificationNoSnapshot() override {}
    void showNotificationNotEnoughDiskSpace(std::int64_t) override {}
    void showNotificationLowDiskSpace(double, std::int64_t) override {}
    void showNotificationSyncingNotAllowedForPath(const std::string&, std::int64_t) override {}
    void showInternetConnectionRequired() override {}
    void showOnlineConnectionRequired() override {}
    void showCloudStartPathUnderSharedForAllMountedDrives() override {}
    void showUnsyncedContentMoved() override {}
    void showConnectedFolderRegistered(bool) override {}
    void showConnectedFolderUnregistered(bool) override {}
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
};

class ConnectedFoldersServiceTest : public testing::Test {
protected:
    TemporaryFolder m_folder{"advanced-connected"};
    std::shared_ptr<RecordingLogBackend> m_log = std::make_shared<RecordingLogBackend>();
    std::shared_ptr<Logger> m_logger = std::make_shared<Logger>(Logger::Backends{m_log});
    std::shared_ptr<DKDesktopSyncManager> m_manager;
    std::shared_ptr<OVListenersDispatcher> m_events = OVListenersDispatcher::create();
    std::shared_ptr<HostsConnectionMonitor> m_monitor = std::make_shared<HostsConnectionMonitor>();
    std::shared_ptr<DKOfflineService> m_service;
    std::shared_ptr<Drive> m_drive = Drive::make("Demo", "DRIVE-1", "/home/u/Orvane/Demo", "", "ann", "example.orvane.test",
                                                 "example.orvane.test", "DEVICE-1", "", 7);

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
        parts.service.notifications = std::make_shared<KeepingNotices>();
        parts.service.logger = m_logger;
        parts.connectionMonitor = m_monitor;
        m_service = DKOfflineServiceFactory::offlineService(std::move(parts));
        ASSERT_TRUE(m_service->start());
        m_events->fireEvent(std::make_shared<DrivesServiceMountedDriveEvent>(m_drive, nullptr));
        ASSERT_TRUE(waitFor([&] { return m_service->connectedDrives().contains("DRIVE-1"); }));
    }
    void TearDown() override
    {
        m_service.reset();
        if (!m_manager)
            return;
        m_manager->terminating();
        (void)m_manager->lifecycleManager()->terminate();
        m_manager->lifecycleManager()->waitUntilEnded(10s);
    }
};

// The provider's entries, loaded as the page loads them (the completion comes on the provider's queue).
std::optional<std::vector<ConnectedFoldersEntry>> listedBy(ConnectedFoldersListProvider& provider)
{
    auto done = std::make_shared<std::promise<std::vector<ConnectedFoldersEntry>>>();
    auto future = done->get_future();
    provider.load({10, 0}, [done](auto sections, auto) { done->set_value(sections.empty() ? std::vector<ConnectedFoldersEntry>() : sections.front()); });
    if (future.wait_for(10s) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}

}  // namespace

TEST_F(ConnectedFoldersServiceTest, ConnectingAndDisconnectingThroughTheModelReachTheOfflineService)
{
    auto local = m_folder.path() / "Site Notes";
    std::filesystem::create_directories(local);
    std::ofstream(local / "plan.txt") << "12345";
    auto provider = ConnectedFoldersListProvider::create(m_service, m_drive, m_events);
    std::atomic<int> notified{0};
    auto token = provider->refreshNotifier()->registerBlock([&] { ++notified; });
    ConnectedFoldersViewModel model(m_drive, {std::make_shared<RecordingConnectedFolderOpener>(),
                                              std::make_shared<OfflineServiceConnectedFoldersManager>(m_service),
                                              std::make_shared<RecordingAlertCenter>(), m_monitor, false});

    std::mutex mutex;
    std::optional<Status> outcome;
    model.connectFolder(local.string(), *m_drive, "/Projects", [&](const Status& result) {
        std::lock_guard lock(mutex);
        outcome = result;
    });
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return outcome.has_value();
    })) << m_log->text();
    {
        std::lock_guard lock(mutex);
        ASSERT_TRUE(*outcome) << outcome->error().message;
    }
    ASSERT_TRUE(waitFor([&] { return m_service->connectedFoldersForDriveID("DRIVE-1").size() == 1; })) << m_log->text();
    auto folder = m_service->connectedFoldersForDriveID("DRIVE-1").front();
    EXPECT_EQ(folder.localPath(), std::filesystem::canonical(local).string());
    EXPECT_EQ(folder.cloudPath(), "/Projects/Site Notes");
    ASSERT_TRUE(waitFor([&] { return notified > 0; })) << "the page's provider was not told";
    auto listed = listedBy(*provider);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().size(), 5);

    model.disconnect(listed->front());
    ASSERT_TRUE(waitFor([&] { return m_service->connectedFoldersForDriveID("DRIVE-1").empty(); })) << m_log->text();
    EXPECT_TRUE(std::filesystem::is_regular_file(local / "plan.txt"));
    listed = listedBy(*provider);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->empty());
}
