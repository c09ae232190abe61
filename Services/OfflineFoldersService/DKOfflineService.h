// The application's single owner of offline state. For every drive it keeps the subscribed paths (cloud
// folders the sync engine keeps offline, with the sub-paths left out) and their sync-path statuses, the
// drive's connected folders (local folders kept in step both ways with a cloud folder) and the files open
// from its offline folders. It alone sends path and connected-folder commands to the sync engine, answers
// the "offline_" IPC calls, turns the engine's notifications into state, and publishes every change to all
// IPC clients as "offline_" notifications.
//
// Lock order: a drive's merge lock, then the paths container's own lock. The connected-folders, opened-files
// and connected-drives tables have a lock each, never held together or while calling out.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/EventBus/OVEventListener.h"
#include "Common/IPC/NamedEvents/DKNamedEventsAsyncHandlersDispatcher.h"
#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersDispatcher.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"
#include "Common/Models/ConnectedFolder.h"
#include "Common/Models/SubscribedPath.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Error.h"
#include "Services/DesktopSync/DKDesktopSyncManagerDelegate.h"
#include "Services/OfflineFoldersService/DKOfflinePathsContainer.h"
#include "Services/OfflineFoldersService/DKOfflineServiceNotifications.h"

class AnalyticsEvent;
class DKDesktopSyncManager;
class DKDrivesService;
class Logger;
class OrvaneDriveServer;
class OVConnectionMonitorProtocol;
class OVListenersDispatcher;
class OfflineServiceSyncStatusPayload;

// Owner: the application (std::shared_ptr, made by DKOfflineServiceFactory). Thread-safe: all methods.
// Engine answers arrive on the manager's callbacks queue; engine notifications are handled one at a time
// by the notification dispatcher, whose callbacks run on the service's queue
// "com.orvane.services.subscribed-paths"; drive events on a serial queue of its own.
class DKOfflineService : public DKDesktopSyncManagerDelegate,
                         public OrvaneDriveServerDelegate,
                         public OVEventListener,
                         public std::enable_shared_from_this<DKOfflineService> {
public:
    static constexpr const char* kQueueLabel = "com.orvane.services.subscribed-paths";
    static constexpr const char* kConnectedFoldersErrorDomain = "com.orvane.connected-folders";
    static constexpr const char* kUnknownError = "Unknown error occurred";
    // The action sources of connect and disconnect (analytics): the context menu, the command line, the
    // advanced view.
    static constexpr int kSourceContextMenu = 5;
    static constexpr int kSourceCommandLine = 8;

    // The answer of a command: empty on success (the local marks are applied by then), or the error.
    using Completion = std::function<void(const Status& result)>;

    struct Collaborators {
        std::shared_ptr<DKDesktopSyncManager> desktopSyncManager;  // required
        std::shared_ptr<OrvaneDriveServer> server;                 // none: nothing is published
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<DKOfflineServiceNotifications> notifications;  // required
        std::shared_ptr<Logger> logger;                                 // none: the shared logger
        // Hands an analytics event (a folder connected or disconnected) to the application's analytics;
        // none: nothing is reported.
        std::function<void(std::shared_ptr<AnalyticsEvent>)> fireAnalyticsEvent;
    };
    static std::shared_ptr<DKOfflineService> create(Collaborators collaborators);
    ~DKOfflineService() override;

    // Registers for drive events, becomes the engine manager's delegate and loads every loaded drive.
    Status start();
    // 0 while the sync engine runs, else 1.
    int status() const;

    // The "offline_" calls' handlers, registered once by the factory before start, in the order they are
    // asked (the first that accepts a name answers).
    const std::shared_ptr<DKNamedEventsSyncHandlersDispatcher>& callsDispatcher() const { return m_callsDispatcher; }
    // The sync engine's notifications' handlers, registered once by the factory before start, in the order
    // they are asked (the first that accepts a name handles it). It runs them one at a time and delivers
    // their outcome on the service's queue.
    const std::shared_ptr<DKNamedEventsAsyncHandlersDispatcher>& notificationsDispatcher() const
    {
        return m_notificationsDispatcher;
    }

    // ---- Loading and merging ----
    void fetchSubscribedPathsForDriveID(const std::string& driveId);
    // Subscribed paths and connected folders of every connected drive again.
    void reloadData();
    // The engine's list: each entry, and a status-8 entry for every path it excludes; then the merge.
    void updateSubscribedPathsWithPaths(const std::vector<SubscribedPath>& paths, const std::string& driveId);
    // The merge: synced, excluded, held back, requested, removals still known; stored and published.
    void updateSubscribedPaths(const std::vector<SubscribedPath>& paths, const std::string& driveId);
    // The merge's order alone (buckets by status); exposed for tests.
    static std::vector<SubscribedPath> mergedSubscribedPaths(const std::vector<SubscribedPath>& paths);

    // ---- Path subscription commands (true when the engine was asked) ----
    bool subscribePaths(const std::vector<std::string>& paths, const std::string& driveId, bool restore = false,
                        Completion completion = nullptr);
    bool unsubscribePaths(const std::vector<std::string>& paths, const std::string& driveId, Completion completion = nullptr);
    bool unsubscribePathsOutsideCloudStartPath(const std::vector<std::string>& paths, const std::string& driveId);
    bool includePaths(const std::vector<std::string>& paths, const std::string& driveId, Completion completion = nullptr);
    bool excludePaths(const std::vector<std::string>& paths, const std::string& driveId, Completion completion = nullptr);
    bool unsubscribeAllForDriveId(const std::string& driveId, Completion completion = nullptr);
    // Held-back paths of a finished batch against the drive's sync-size limit (none is set here: every
    // held-back path is restored).
    void notifyStashedPaths(const std::vector<SubscribedPath>& paths, const std::string& driveId);
    void notifyDiskSpaceError(const OfflineServiceSyncStatusPayload& payload);
    void notifyNoSnapshotError();

    // ---- Connected folders ----
    bool connectFolder(const std::string& localPath, const std::string& cloudPath, const std::string& driveId,
                       bool unregisterCloudSubfolders, int source, Completion completion = nullptr);
    // Asks whether to keep or remove the cloud folder first; false when the user cancels.
    void disconnectFolderAsking(const std::string& localPath, const std::string& cloudPath, const std::string& driveId,
                                int source, Completion completion = nullptr);
    bool disconnectFolder(const std::string& localPath, const std::string& driveId, bool removeCloudFolder, int source,
                          Completion completion = nullptr);
    void fetchConnectedFoldersForDriveID(const std::string& driveId);
    void reloadConnectedFolders();
    std::vector<ConnectedFolder> connectedFoldersForDriveID(const std::string& driveId) const;
    // Stores the drive's list and publishes what was added and removed; runs on the service's queue.
    void updateConnectedFolders(std::vector<ConnectedFolder> folders, const std::string& driveId);

    // ---- Path-status relay ----
    void handleSyncPathStatuses(const std::vector<SubscribedPath>& statuses, const std::string& driveId);
    void movePathFromSource(const SubscribedPath& source, const SubscribedPath& destination, const std::string& driveId);
    void deleteSyncPath(const SubscribedPath& path, const std::string& driveId);
    void populateExclusionChange(const std::optional<std::string>& source, const std::optional<std::string>& target,
                                 const std::string& driveId);
    void resendNotificationsForPath(const std::string& path, const std::string& driveId);
    // "update_settings" from the preferences' representation and the registered drive ids.
    void updateSettingsWithParameters(const nlohmann::json& representation, std::vector<std::string> driveIds);

    // ---- Queries (any thread) ----
    std::vector<SubscribedPath> subscribedPathsForDriveID(const std::string& driveId) const;
    std::vector<SubscribedPath> pathStatusesForDriveID(const std::string& driveId) const;
    std::vector<std::string> stashedPathsForDriveID(const std::string& driveId) const;
    std::vector<std::string> subscribedPathsOutsideCloudStartPathForDriveID(const std::string& driveId,
                                                                           const std::string& cloudStartPath) const;
    bool isAnyFileOpenedForDrive(const std::string& driveId, const std::string& path) const;
    std::set<std::string> connectedDrives() const;
    const std::shared_ptr<DKOfflinePathsContainer>& pathsContainer() const { return m_container; }
    const std::shared_ptr<DKOfflineServiceNotifications>& notifications() const { return m_notifications; }
    const std::shared_ptr<DKDrivesService>& drivesService() const { return m_drivesService; }
    const std::shared_ptr<OVListenersDispatcher>& listenersDispatcher() const { return m_listenersDispatcher; }
    std::shared_ptr<Logger> logger() const;

    // ---- Callbacks ----
    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>& error) override;
    void desktopSyncManagerDidRecievedNotification(DKDesktopSyncManager& manager,
                                                   const std::shared_ptr<DKDesktopSyncNotification>& notification) override;
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

    void publish(const std::string& name, nlohmann::json params);

private:
    explicit DKOfflineService(Collaborators collaborators);
    std::shared_ptr<Mutex> driveLock(const std::string& driveId);
    // A command the command line left pending (the seven request events): carried out, true; else false.
    bool handleRequestedEvent(const std::shared_ptr<const OVEvent>& event);
    void publishSubscribedPathsLater(const std::string& driveId);
    void markPaths(const std::vector<std::string>& paths, const std::string& driveId, SubscribedPathStatus status,
                   bool replacing);
    std::vector<std::string> pathsWithoutOpenedFiles(const std::vector<std::string>& paths, const std::string& driveId);
    void complete(const Completion& completion, const Status& result) const;

    // Set once in the constructor.
    const std::shared_ptr<DKDesktopSyncManager> m_desktopSyncManager;
    const std::shared_ptr<OrvaneDriveServer> m_server;
    const std::shared_ptr<OVListenersDispatcher> m_listenersDispatcher;
    const std::shared_ptr<DKDrivesService> m_drivesService;
    const std::shared_ptr<DKOfflineServiceNotifications> m_notifications;
    const std::shared_ptr<Logger> m_logger;
    const std::function<void(std::shared_ptr<AnalyticsEvent>)> m_fireAnalyticsEvent;
    const std::shared_ptr<DKOfflinePathsContainer> m_container = std::make_shared<DKOfflinePathsContainer>();
    const DispatchQueuePtr m_queue;        // notification outcomes, publications, connected-folder updates
    const DispatchQueuePtr m_eventsQueue;  // drive events, one at a time
    const std::shared_ptr<DKNamedEventsSyncHandlersDispatcher> m_callsDispatcher =
        std::make_shared<DKNamedEventsSyncHandlersDispatcher>();
    // Serial; its callbacks run on m_queue (declared before it).
    const std::shared_ptr<DKNamedEventsAsyncHandlersDispatcher> m_notificationsDispatcher;

    mutable Mutex m_startMutex;
    bool m_started GUARDED_BY(m_startMutex) = false;

    mutable Mutex m_driveLocksMutex;
    std::map<std::string, std::shared_ptr<Mutex>> m_driveLocks GUARDED_BY(m_driveLocksMutex);

    mutable Mutex m_connectedDrivesMutex;
    std::set<std::string> m_connectedDrives GUARDED_BY(m_connectedDrivesMutex);

    mutable Mutex m_connectedFoldersMutex;
    std::map<std::string, std::vector<ConnectedFolder>> m_connectedFolders GUARDED_BY(m_connectedFoldersMutex);

    mutable Mutex m_openedFilesMutex;
    std::map<std::string, std::set<std::string>> m_openedFiles GUARDED_BY(m_openedFilesMutex);
};
