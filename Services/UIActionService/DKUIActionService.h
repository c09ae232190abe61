// The application's end of the file-manager extension's actions: the IPC server hands it every call whose
// name begins with "uiaction"; it gives the call to the first of its handlers that takes the name and
// answers with that handler's result. As the requester's delegate it shows the outcome of the cloud
// requests the handlers start: the link goes to the clipboard with a notification, pages open in the
// default browser, failures become notifications or alerts. It follows the network: unreachable stops it,
// reachable starts it again. Per drive it keeps the partner-integrations filter built from the
// definitions it fetches (stored in "UIAction.plist", so a filter exists again after a restart before the
// first fetch answers), and answers which integrations apply to the items selected in the file manager.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersDispatcher.h"
#include "Common/DataStorage/DKDataStorage.h"
#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"
#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "PartnerIntegrations/FileSystemItem.h"
#include "PartnerIntegrations/Integration.h"
#include "Platform/Dispatch/DispatchTimer.h"
#include "Platform/Dispatch/Mutex.h"
#include "Services/UIActionService/DKUIActionDrivesSource.h"
#include "Services/UIActionService/DKUIActionItemIdentifiers.h"
#include "Services/UIActionService/DKUIActionPresenting.h"
#include "Services/UIActionService/DKUIActionSearchPresenting.h"
#include "Services/UIActionService/DKUIActionsRequester.h"
#include "Services/UIActionService/Integrations/DKLockedIntegrationsFilter.h"
#include "Services/UIActionService/Integrations/DKPartnerIntegrationsFetcher.h"
#include "Services/UIActionService/Permissions/DKPermissionsFetcher.h"
#include "Services/UIActionService/Links/OVPasteboard.h"

// Owner: the application (std::shared_ptr, also registered with the IPC server's dispatcher). Thread-safe:
// all methods. Calls arrive one at a time on the IPC callbacks queue; outcomes arrive on the requester's
// queues; the network callback on the main queue; definitions load on the global queue. No lock is held
// while calling out (fetchers, observers, the presenter).
// Lock order: m_mutex (running state) and m_filtersMutex (filters, selections) are never held together;
// m_observersMutex only copies the observer list.
class DKUIActionService final : public OrvaneDriveServerDelegate,
                                public DKUIActionsRequesterDelegate,
                                public OVEventListener,
                                public std::enable_shared_from_this<DKUIActionService> {
public:
    static constexpr const char* kErrorDomain = "com.orvane.services.uiaction.error";
    static constexpr const char* kStorageFileName = "UIAction.plist";
    static constexpr const char* kStorageKeyPrefix = "uiaction-integrations";
    // How long a call waits for the permission metadata of its items; the listings themselves end with
    // the backend's own time-out, this only keeps the extension's later calls from waiting forever.
    static constexpr auto kPermissionsTimeout = std::chrono::seconds(30);
    static constexpr auto kDefaultLoadIntegrationsInterval = std::chrono::seconds(900);
    enum class ServiceStatus : unsigned { running = 0, stopped = 1 };
    // Told when a drive's integrations change (the drive's integrations as integrationsForDrive gives
    // them, possibly none). Called on the queue of the fetch's answer, without any lock held.
    using IntegrationsObserver =
        std::function<void(const std::optional<std::vector<partnerkit::Integration>>& integrations, const Drive& drive)>;
    using FileSystemItems = std::vector<std::shared_ptr<const partnerkit::FileSystemItem>>;

    struct Collaborators {
        std::shared_ptr<DKUIActionsRequester> requester;           // required
        std::shared_ptr<DKUIActionDrivesSource> drivesSource;      // required
        std::shared_ptr<DKUIActionPresenting> presenter;           // required
        std::shared_ptr<OVPasteboard> pasteboard;                  // required
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;  // none: the network is not followed
        std::shared_ptr<DKUIActionItemIdentifiers> itemIdentifiers;      // none: direct links find no item
        std::shared_ptr<Logger> logger;                            // none: the shared logger
        // None: no item is described, so no integration applies and direct links use itemIdentifiers.
        std::shared_ptr<DKPermissionsFetcher> permissionsFetcher;
        std::shared_ptr<DKPartnerIntegrationsFetcher> partnerIntegrationsFetcher;  // none: nothing is fetched
        std::shared_ptr<DKDataStorage> dataStorage;                  // none: definitions are not kept
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;  // none: mounts are not followed
        std::chrono::seconds loadIntegrationsInterval = kDefaultLoadIntegrationsInterval;
    };

    // Observes the network (when a monitor is given); stopped until start().
    static std::shared_ptr<DKUIActionService> create(Collaborators collaborators);

    // Errors (kErrorDomain, -1): "Service is already running." / "Service is already stopped.".
    [[nodiscard]] Status start();
    [[nodiscard]] Status stop();
    ServiceStatus status() const;
    // The application is ending: the calls waiting for the cloud's answers (the permission metadata, a
    // lock's state) go on at once with what they have, as at their time-out, and later calls wait for
    // none, so that the IPC calls queued behind them (the daemons' unmount reports) are answered and the
    // end is not held by a stalled service. For good: the service ends with the application.
    void endQuestions();
    bool questionsEnded() const { return m_questionsEnded.load(); }
    // Waits for the answer at most `timeout`, and no longer once endQuestions() was called (checked every
    // kEndedQuestionsCheck). True when the answer came.
    template <class T>
    bool waitForAnswer(std::future<T>& answer, std::chrono::milliseconds timeout) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (questionsEnded())
                return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero())
                return false;
            if (answer.wait_for(std::min<std::chrono::steady_clock::duration>(left, kEndedQuestionsCheck)) == std::future_status::ready)
                return true;
        }
    }
    static constexpr auto kEndedQuestionsCheck = std::chrono::milliseconds(50);

    DKNamedEventsSyncHandlersDispatcher& remoteCallsDispatcher() { return m_remoteCallsDispatcher; }
    const std::shared_ptr<DKUIActionsRequester>& uiActionsRequester() const { return m_collaborators.requester; }
    const std::shared_ptr<Logger>& logger() const { return m_logger; }

    // The mounted drive with that id, or none.
    std::shared_ptr<Drive> mountedDriveForDriveId(const std::string& driveId) const;
    // The item's cloud id, or none: from the permission metadata of its folder (blocks while it is
    // listed, at most kPermissionsTimeout, holding no lock), else from the identifiers source.
    std::optional<std::string> fileIdForPath(const std::string& path, bool isFolder, const Drive& drive) const;

    // Partner integrations.
    void registerObserver(IntegrationsObserver observer);
    // Fetches the definitions of every account (one drive per user and domain), on the global queue.
    void loadIntegrations();
    // Installs the stored filter when the drive has none yet, then fetches fresh definitions.
    void loadIntegrationsForDrive(const std::shared_ptr<Drive>& drive);
    std::shared_ptr<DKLockedIntegrationsFilter> integrationsFilterForDrive(const std::string& driveId) const;
    // Sets the filter of every configured drive of the same user and domain.
    void updateIntegrationsFilter(std::shared_ptr<DKLockedIntegrationsFilter> filter, const Drive& drive);
    void notifyIntegrationsUpdatedForDrive(const Drive& drive);
    // Every defined context-menu integration of the drive; none without a filter or on a filter error.
    std::optional<std::vector<partnerkit::Integration>> integrationsForDrive(const Drive& drive);
    // The context-menu integrations of the selected paths (one item, or a selection); none without a
    // filter. Also keeps the described items as the drive's current selection. Blocks like fileIdForPath.
    std::optional<std::vector<partnerkit::Integration>> integrationsForDrive(const Drive& drive, const std::vector<std::string>& paths);
    // The items of the paths found in their folders' permission metadata, in the given order.
    FileSystemItems fileSystemItemsForDrive(const Drive& drive, const std::vector<std::string>& paths) const;
    // The items of the drive's last selection query (empty before the first).
    FileSystemItems currentSelectedItems(const std::string& driveId) const;
    // "uiaction-integrations-<drive id>".
    static std::string storageKeyForDrive(const std::string& driveId);
    const std::shared_ptr<DKPermissionsFetcher>& permissionsFetcher() const { return m_collaborators.permissionsFetcher; }

    // OVEventListener: a mounted drive loads its integrations.
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

    // OrvaneDriveServerDelegate: the chosen handler's result, or none (an empty reply).
    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>& error) override;

    // DKUIActionsRequesterDelegate.
    void actionRequesterDidSucceed(DKUIActionsRequester& requester, DKUIActionType action,
                                   const std::shared_ptr<Drive>& drive, const DKUIActionInfo& info) override;
    void actionRequesterDidFail(DKUIActionsRequester& requester, DKUIActionType action,
                                const std::shared_ptr<Drive>& drive, const Error& error) override;

    // Whether the service may hand the address to the browser: https, or http on the loopback host.
    static bool isOpenableAddress(const std::string& address);

private:
    std::atomic<bool> m_questionsEnded{false};
    explicit DKUIActionService(Collaborators collaborators);
    void networkChanged(bool interfaceEnabled);
    void loadIntegrationsForDriveNow(const std::shared_ptr<Drive>& drive);
    void definitionsArrived(const std::shared_ptr<Drive>& drive, const nlohmann::json& definitions);
    static std::shared_ptr<DKLockedIntegrationsFilter> makeFilter(const std::string& domain, const nlohmann::json& definitions,
                                                                  Logger& logger);

    // Set once in the constructor (the token just after).
    const Collaborators m_collaborators;
    const std::shared_ptr<Logger> m_logger;
    DKNamedEventsSyncHandlersDispatcher m_remoteCallsDispatcher;
    ConnectionObservationTokenPtr m_connectionObservationToken;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    bool m_timerStarted GUARDED_BY(m_mutex) = false;
    std::shared_ptr<DispatchTimer> m_timer GUARDED_BY(m_mutex);
    // Guarded by m_filtersMutex.
    mutable Mutex m_filtersMutex;
    std::map<std::string, std::shared_ptr<DKLockedIntegrationsFilter>> m_integrationFilters GUARDED_BY(m_filtersMutex);
    std::map<std::string, FileSystemItems> m_currentSelectedItems GUARDED_BY(m_filtersMutex);
    // Guarded by m_observersMutex.
    mutable Mutex m_observersMutex;
    std::vector<IntegrationsObserver> m_observers GUARDED_BY(m_observersMutex);
};
