// The application's lock-status service: one passive locking gateway (status only) per mounted drive,
// whose storage the drive's file-system daemon keeps in step through the four "locking_" IPC reports, and
// the application's answer to who holds a document. The application never locks files itself; the lock
// notifications a user sees come from the daemons.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"
#include "Components/Locking/IPCRequests.h"
#include "Components/Locking/OVLockStatusFetcher.h"
#include "Locking/FileLockingGatewayConfiguration.h"
#include "Locking/FileLockingPassiveGateway.h"
#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"
#include "Platform/Dispatch/Mutex.h"

// The service's own error: a method of its prefix that it does not know.
struct IPCError {
    static constexpr const char* kDomain = "com.orvane.LockingService.IPCError";
    enum Code { unknownMethod = 0 };
    static Error make(Code code, const std::string& method);
};

// Owned by the application (shared: the IPC dispatcher, the open-file manager and the integration actions
// hold it). Thread-safe: IPC calls arrive on the IPC server's callbacks queue, drive events on the
// service's own serial queue (in the order the bus fired them), lock queries from any thread. m_mutex
// guards only the map of gateways and is never held while a gateway is made or called.
class LockingService final : public OrvaneDriveServerDelegate,
                             public OVEventListener,
                             public OVLockStatusFetcher,
                             public std::enable_shared_from_this<LockingService> {
public:
    static constexpr const char* kPrefix = "locking";
    static constexpr const char* kErrorDomain = "com.orvane.LockingService";

    // The engine's clock and queues of every gateway (tests); empty members take the defaults.
    using Environment = locking::FileLockingEnvironment;

    // Registers the service on the bus for the mount, unmount and token-change events of drives.
    static std::shared_ptr<LockingService> create(std::shared_ptr<OVBackendProvider> backendProvider,
                                                  const std::shared_ptr<OVListenersDispatcher>& listenersDispatcher,
                                                  Environment environment = {});

    // The four "locking_" reports: the payload is applied to the drive's gateway (nothing when the drive
    // has none here) and the reply is {}. A name not in the table or parameters that do not decode give
    // no reply and the error; nothing is stored then.
    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>& error) override;
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;
    // The remote lock of the path on the drive (none: unlocked, or locked through this client). For a drive
    // with no gateway the completion gets the error "Unknown drive" (kErrorDomain, -1) on a global queue,
    // after this call has returned; otherwise it runs on the engine's queue.
    void fetchFileLockFor(const Drive& drive, const std::string& path, Completion completion) override;

    // The settings of every drive's gateway: 5 retries, renewing 10 s / 90 s, debounce 5 s, no refresh
    // delay, cache 10 s.
    static locking::FileLockingGatewayConfiguration gatewayConfiguration();

private:
    LockingService(std::shared_ptr<OVBackendProvider> backendProvider, Environment environment);
    void makeGateway(const Drive& drive);
    void removeGateway(const std::string& driveUUID);
    std::shared_ptr<locking::FileLockingPassiveGateway> gateway(const std::string& driveUUID) const;

    // Set once in the constructor.
    const std::shared_ptr<OVBackendProvider> m_backendProvider;
    const Environment m_environment;
    const DispatchQueuePtr m_eventsQueue;

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::map<std::string, std::shared_ptr<locking::FileLockingPassiveGateway>> m_gatewaysPerDrive GUARDED_BY(m_mutex);
};

using OVLockingService = LockingService;
