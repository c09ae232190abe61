// The file-manager extension against the application's own side: the real IPC server with the drives
// service, the offline service (its "offline_" handlers) and the analytics service behind it, and the
// stand-in sync engine as the offline service's real child. A local folder connected from the menu becomes
// a connected folder of the drive, comes back to the extension, which then offers to disconnect it; each
// menu and click lands in the application's analytics.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"
#include "FinderExtension/Badges/DKFinderSyncMirror.h"
#include "FinderExtension/Menus/DKFinderMenu.h"
#include "FinderExtension/Service/DKFinderSyncService.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Services/AnalyticsService/OVAnalyticsService.h"
#include "Services/DesktopSync/DKDesktopSyncDrivesAdapter.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/DrivesServiceHandlers.h"
#include "Services/OfflineFoldersService/DKOfflineServiceFactory.h"
#include "tests/Services/AnalyticsService/AnalyticsTestSupport.h"
#include "tests/Services/DesktopSync/support/SyncEngineTestSupport.h"
#include "tests/Services/DrivesService/DrivesIPCTestSupport.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kDriveId = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427";

class Online final : public OVConnectionMonitorProtocol {
public:
    bool hasInternetConnection() const override { return true; }
    bool isOnline() const override { return true; }
    std::vector<std::string> offlineDrivesIds() const override { return {}; }
    bool isInterfaceEnabled() const override { return true; }
    bool isSyncEnabled() const override { return true; }
    bool isAnyConnectionUnstable() const override { return false; }
    bool isConnectionUnstableForDriveId(const std::string&) const override { return false; }
    bool hasConnectionForDriveId(const std::string&) const override { return true; }
    bool hasAnyConnectionForDriveId(const std::string&) const override { return true; }
    bool hasLimitedConnectionForDriveId(const std::string&) const override { return false; }
    ConnectionObservationTokenPtr observe(Callback, ConnectionObservationOptions) override { return nullptr; }
    ConnectionObservationTokenPtr observeAll(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeSyncAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeConnectionQuality(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInterfaceAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeDomainConnections(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInternetConnection(Callback) override { return nullptr; }
};

// The user's answers to the application's questions: the drive's "Projects" is picked for a folder to
// connect, and a disconnected folder's cloud copy is kept.
class PickingUser final : public DKOfflineServiceNotifications {
public:
    std::vector<std::string> picked() const
    {
        std::lock_guard lock(m_mutex);
        return m_picked;
    }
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
    void pickConnectedFolder(const std::string& localPath,
                             std::function<void(std::optional<std::pair<std::string, std::string>>)> picked) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_picked.push_back(localPath);
        }
        picked(std::make_pair(std::string(kDriveId), std::string("Projects")));
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_picked;
};

// The cloud-configuration service's answer for the drive's user: connected folders enabled.
class CloudConfigurations final : public OrvaneDriveServerDelegate {
public:
    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json&, std::optional<Error>&) override
    {
        if (method != "cloud_configurations_load_configurations")
            return std::nullopt;
        return nlohmann::json{{"acme.orvane.test", {{"7", {{"connectedFoldersEnabled", true}}}}}};
    }
};

class FinderConnectedFoldersApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application's side.
        auto lifecycle = sync_engine_test::standInConfiguration(folder.path());
        auto transport = DKIPCTransportConfiguration::configuration(*lifecycle.apiEndpoint, *lifecycle.notifyEndpoint,
                                                                    DKIPCTransportConfiguration::client);
        transport.receiveTimeout = 5s;
        manager = DKDesktopSyncManagerFactory::managerWithTransportConfiguration(transport, lifecycle);
        ASSERT_TRUE(manager->run());

        DKDrivesService::Collaborators drivesParts;
        drivesParts.server = ipc.server;
        drivesParts.driveSettingsStorage = openTestStore(folder.path());
        drivesParts.desktopSyncManager = std::make_shared<DKDesktopSyncDrivesAdapter>(manager);
        drivesParts.listenersDispatcher = events;
        drives = DKDrivesService::create(drivesParts);
        drives->start();
        registerDrivesServiceHandlers(drives, nullptr);
        ipc.dispatcher->setDelegate(drives, "drives");

        DKOfflineServiceFactory::Parts offlineParts;
        offlineParts.service.desktopSyncManager = manager;
        offlineParts.service.server = ipc.server;
        offlineParts.service.listenersDispatcher = events;
        offlineParts.service.drivesService = drives;
        offlineParts.service.notifications = user;
        offlineParts.callsDispatcher = ipc.dispatcher;
        offlineParts.connectionMonitor = std::make_shared<Online>();
        offlineParts.logToOwnFile = false;
        offline = DKOfflineServiceFactory::offlineService(std::move(offlineParts));
        ASSERT_TRUE(offline->start());

        analyticsDrives->set({drive});
        ipc.dispatcher->setDelegate(std::make_shared<OVAnalyticsService>(ipc.server, &analyticsWorld.analytics()), "analytics");
        ipc.dispatcher->setDelegate(std::make_shared<CloudConfigurations>(), "cloud_configurations");
        ASSERT_TRUE(ipc.start());

        std::promise<void> saved;
        drives->saveDrive(drive, std::make_shared<Token>(Token{kDriveId, "access", "acme.orvane.test", "refresh", std::nullopt, "wg"}),
                          [&] { saved.set_value(); }, nullptr);
        saved.get_future().get();
        drives->mountDrive(drive, nullptr, nullptr);
        ASSERT_TRUE(waitFor([&] { return offline->connectedDrives().contains(kDriveId); }, 20s));

        // The extension, connected through the ports file as it is at the user's.
        fs::create_directories(home / "Drafts");
        std::ofstream(folder.path() / "ipcPorts.json") << nlohmann::json{{"api", ipc.api}, {"notifications", ipc.notifications}}.dump();
        service = DKFinderSyncService::create(DKDataConnectorIPCConfigurationFile(folder.path() / "ipcPorts.json", folder.path() / "IPC"));
        mirror = std::make_shared<DKFinderSyncMirror>(service);
        service->setDelegate(mirror);
        menu = std::make_unique<DKFinderMenu>(mirror, service, DKFinderMenu::Folders{folder.path() / "home", folder.path() / "support"});
        service->connect();
        ASSERT_TRUE(waitFor([&] { return mirror->driveForID(kDriveId) && !mirror->isConnectedFoldersDisabledForAllDrives(); }, 20s))
            << "the extension never got the mounted drive and its user's configuration";
    }
    void TearDown() override
    {
        menu.reset();
        service.reset();
        offline.reset();
        if (!manager)
            return;
        manager->terminating();
        (void)manager->lifecycleManager()->terminate();
        manager->lifecycleManager()->waitUntilEnded(10s);
    }

    std::vector<std::string> labelsFor(const fs::path& path)
    {
        std::vector<std::string> labels;
        for (const auto& entry : menu->itemsForSelection({{path.string(), true}}))
            labels.push_back(entry.title + (entry.enabled ? "" : " (off)"));
        return labels;
    }
    // The context-menu events the application's analytics filed for the drive, by event name.
    std::vector<std::string> filedEventNames()
    {
        std::vector<std::string> names;
        analyticsWorld.settle();
        for (const auto& bucket : analyticsWorld.analytics().router()->bigQueryPipeline()->buckets()) {
            std::vector<std::shared_ptr<AnalyticsEvent>> held;
            bucket->perform([&](AnalyticsBucketStorage& storage) { held = storage.events(); });
            bucket->waitUntilIdle();
            for (const auto& event : held)
                if (auto contextMenu = std::dynamic_pointer_cast<ContextMenuAnalyticsEvent>(event))
                    names.push_back(contextMenu->name);
                else if (std::dynamic_pointer_cast<OpenedContextMenuAnalyticsEvent>(event))
                    names.push_back("opened_context_menu");
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TemporaryFolder folder{"orvane-finder-application"};
    fs::path home = folder.path() / "home" / "ann";
    fs::path mount = folder.path() / "mnt" / "Demo";
    std::shared_ptr<Drive> drive = Drive::make("Demo", kDriveId, mount.string(), "", "ann", "acme.orvane.test",
                                               "acme.orvane.test", "DEVICE-1", "/", 7);
    TestIPCServer ipc{folder.path()};
    std::shared_ptr<OVListenersDispatcher> events = OVListenersDispatcher::create();
    std::shared_ptr<PickingUser> user = std::make_shared<PickingUser>();
    std::shared_ptr<analyticstest::FixedDrives> analyticsDrives = std::make_shared<analyticstest::FixedDrives>();
    analyticstest::AnalyticsWorld analyticsWorld{folder.path() / "events", "http://127.0.0.1:1", analyticsDrives};
    std::shared_ptr<DKDesktopSyncManager> manager;
    std::shared_ptr<DKDrivesService> drives;
    std::shared_ptr<DKOfflineService> offline;
    std::shared_ptr<DKFinderSyncService> service;
    std::shared_ptr<DKFinderSyncMirror> mirror;
    std::unique_ptr<DKFinderMenu> menu;
};

}  // namespace

TEST_F(FinderConnectedFoldersApplicationTest, AFolderConnectedFromTheMenuBecomesAConnectedFolderAndIsDisconnectedFromItAgain)
{
    const auto drafts = home / "Drafts";
    ASSERT_EQ(labelsFor(drafts), std::vector<std::string>{"Connect to Orvane..."});
    ASSERT_TRUE(menu->perform("connectFolder", {{drafts.string(), true}}));

    // The application asked the user where to, the engine registered the folder, and the extension heard.
    ASSERT_TRUE(waitFor([&] { return offline->connectedFoldersForDriveID(kDriveId).size() == 1; }, 20s));
    EXPECT_EQ(user->picked(), std::vector<std::string>{drafts.string()});
    auto connected = offline->connectedFoldersForDriveID(kDriveId).front();
    EXPECT_EQ(connected.localPath(), drafts.string());
    EXPECT_EQ(connected.cloudPath(), "/Projects/Drafts");
    ASSERT_TRUE(waitFor([&] { return mirror->connectedFolders().cloudUrlForPath(drafts.string()).has_value(); }, 20s));
    EXPECT_EQ(*mirror->connectedFolders().cloudUrlForPath((drafts / "notes.txt").string()), (mount / "Projects" / "Drafts" / "notes.txt").string());
    EXPECT_EQ(mirror->badgeForPath((drafts / "notes.txt").string()), std::string("connectedFolderIconBadge"));
    auto labels = labelsFor(drafts);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back(), "Disconnect from Orvane (Demo)");
    EXPECT_EQ(labelsFor(home), std::vector<std::string>{"Child folder already connected to Orvane (off)"});

    ASSERT_TRUE(menu->perform("disconnectFolder", {{drafts.string(), true}}));
    ASSERT_TRUE(waitFor([&] { return offline->connectedFoldersForDriveID(kDriveId).empty(); }, 20s));
    EXPECT_TRUE(fs::is_directory(drafts));
    ASSERT_TRUE(waitFor([&] { return !mirror->connectedFolders().cloudUrlForPath(drafts.string()).has_value(); }, 20s));
    EXPECT_EQ(labelsFor(drafts), std::vector<std::string>{"Connect to Orvane..."});

    // Every menu with entries and both clicks were filed by the application's analytics; the ones of local
    // folders have no drive and go to the general bucket, the rest to the drive's.
    std::vector<std::string> expected{"clicked_connected_folder", "clicked_disconnected_folder"};
    expected.insert(expected.end(), 4, "opened_context_menu");
    std::vector<std::string> filed;
    EXPECT_TRUE(waitFor([&] { return (filed = filedEventNames()) == expected; }, 20s))
        << ::testing::PrintToString(filed) << "\n" << analyticsWorld.log().text();
}
