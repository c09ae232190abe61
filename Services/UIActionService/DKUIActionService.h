// The application's end of the file-manager extension's actions: the IPC server hands it every call whose
// name begins with "uiaction"; it gives the call to the first of its handlers that takes the name and
// answers with that handler's result. As the requester's delegate it shows the outcome of the cloud
// requests the handlers start: the link goes to the clipboard with a notification, pages open in the
// default browser, failures become notifications or alerts. It follows the network: unreachable stops it,
// reachable starts it again.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersDispatcher.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"
#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Platform/Dispatch/Mutex.h"
#include "Services/UIActionService/DKUIActionDrivesSource.h"
#include "Services/UIActionService/DKUIActionItemIdentifiers.h"
#include "Services/UIActionService/DKUIActionPresenting.h"
#include "Services/UIActionService/DKUIActionSearchPresenting.h"
#include "Services/UIActionService/DKUIActionsRequester.h"
#include "Services/UIActionService/Links/OVPasteboard.h"

// Owner: the application (std::shared_ptr, also registered with the IPC server's dispatcher). Thread-safe:
// all methods. Calls arrive one at a time on the IPC callbacks queue; outcomes arrive on the requester's
// queues; the network callback on the main queue. m_mutex guards the running state only and is never held
// while calling out.
class DKUIActionService final : public OrvaneDriveServerDelegate,
                                public DKUIActionsRequesterDelegate,
                                public std::enable_shared_from_this<DKUIActionService> {
public:
    static constexpr const char* kErrorDomain = "com.orvane.services.uiaction.error";
    enum class ServiceStatus : unsigned { running = 0, stopped = 1 };

    struct Collaborators {
        std::shared_ptr<DKUIActionsRequester> requester;           // required
        std::shared_ptr<DKUIActionDrivesSource> drivesSource;      // required
        std::shared_ptr<DKUIActionPresenting> presenter;           // required
        std::shared_ptr<OVPasteboard> pasteboard;                  // required
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;  // none: the network is not followed
        std::shared_ptr<DKUIActionItemIdentifiers> itemIdentifiers;      // none: direct links find no item
        std::shared_ptr<Logger> logger;                            // none: the shared logger
    };

    // Observes the network (when a monitor is given); stopped until start().
    static std::shared_ptr<DKUIActionService> create(Collaborators collaborators);

    // Errors (kErrorDomain, -1): "Service is already running." / "Service is already stopped.".
    [[nodiscard]] Status start();
    [[nodiscard]] Status stop();
    ServiceStatus status() const;

    DKNamedEventsSyncHandlersDispatcher& remoteCallsDispatcher() { return m_remoteCallsDispatcher; }
    const std::shared_ptr<DKUIActionsRequester>& uiActionsRequester() const { return m_collaborators.requester; }
    const std::shared_ptr<Logger>& logger() const { return m_logger; }

    // The mounted drive with that id, or none.
    std::shared_ptr<Drive> mountedDriveForDriveId(const std::string& driveId) const;
    // The item's cloud id, or none (blocks while the identifiers source asks).
    std::optional<std::string> fileIdForPath(const std::string& path, bool isFolder, const Drive& drive) const;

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
    explicit DKUIActionService(Collaborators collaborators);
    void networkChanged(bool interfaceEnabled);

    // Set once in the constructor (the token just after).
    const Collaborators m_collaborators;
    const std::shared_ptr<Logger> m_logger;
    DKNamedEventsSyncHandlersDispatcher m_remoteCallsDispatcher;
    ConnectionObservationTokenPtr m_connectionObservationToken;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    bool m_timerStarted GUARDED_BY(m_mutex) = false;
};
