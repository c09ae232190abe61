/*
 * Keeps one status gateway per drive, keyed by drive UUID, and routes three kinds of input to it.
 * Drive events create, replace or remove gateways; IPC reports write lock states into a gateway's
 * storage; lock queries ask the gateway and reduce its answer to another party's lock. The map
 * under m_mutex is the only member that changes after construction. Reports and queries look the
 * gateway up anew on each call, so they take effect only after a mount or token-change event has
 * made one.
 */
#include "Components/Locking/Service/LockingService.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/Logger.h"
#include "Components/Locking/LockingLogger.h"
#include "Components/Locking/LockingRequestExecutor.h"
#include "Services/DrivesService/DrivesServiceEvents.h"

namespace {

// The application only asks for statuses; this is the lifetime its executor would ask for.
constexpr auto kLockTimeout = LockingRequestExecutor::kApplicationLockTimeout;

}  // namespace

Error IPCError::make(Code code, const std::string& method)
{
    return Error::make(kDomain, code, "Unknown method " + method);
}

locking::FileLockingGatewayConfiguration LockingService::gatewayConfiguration()
{
    return locking::FileLockingGatewayConfiguration(5, locking::Seconds(10), locking::Seconds(90), locking::Seconds(5),
                                                    locking::Seconds(0), locking::Seconds(10));
}

LockingService::LockingService(std::shared_ptr<OVBackendProvider> backendProvider, Environment environment)
    : m_backendProvider(std::move(backendProvider)), m_environment(std::move(environment)),
      m_eventsQueue(DispatchQueue::createSerial("com.orvane.LockingService.events"))
{
}

std::shared_ptr<LockingService> LockingService::create(std::shared_ptr<OVBackendProvider> backendProvider,
                                                       const std::shared_ptr<OVListenersDispatcher>& listenersDispatcher,
                                                       Environment environment)
{
    // The constructor is private, which rules out std::make_shared. Registration has to wait until
    // this shared pointer exists, because the dispatcher is handed the service as a shared
    // pointer.
    auto service = std::shared_ptr<LockingService>(new LockingService(std::move(backendProvider), std::move(environment)));
    if (listenersDispatcher) {
        // One serial queue for the three types, so that a mount and the unmount after it are applied in order.
        for (const auto& type : {OVEventType::of<DrivesServiceMountedDriveEvent>(), OVEventType::of<DrivesServiceUnmountedDriveEvent>(),
                                 OVEventType::of<DrivesServiceTokenChangedEvent>()})
            listenersDispatcher->addListener(service, type, service->m_eventsQueue);
    }
    return service;
}

void LockingService::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    if (!event)
        return;
    if (auto mounted = dynamic_cast<const DrivesServiceMountedDriveEvent*>(event.get())) {
        if (mounted->drive)
            makeGateway(*mounted->drive);
    } else if (auto changed = dynamic_cast<const DrivesServiceTokenChangedEvent*>(event.get())) {
        // A new token replaces the whole gateway instead of updating it, and nothing is copied
        // over from the old one. A drive that has no gateway yet gets one here as well.
        if (changed->drive)
            makeGateway(*changed->drive);
    } else if (auto unmounted = dynamic_cast<const DrivesServiceUnmountedDriveEvent*>(event.get())) {
        if (unmounted->drive)
            removeGateway(unmounted->drive->driveUUID);
    }
}

void LockingService::makeGateway(const Drive& drive)
{
    std::string userId = drive.userId ? std::to_string(*drive.userId) : std::string();
    auto backend = m_backendProvider ? m_backendProvider->backendForDrive(drive) : nullptr;
    // The map stays untouched in this case: a drive without a gateway remains unknown to queries,
    // and a gateway made earlier stays in use.
    if (!backend)
        return;
    auto executor = std::make_shared<LockingRequestExecutor>(std::move(userId), std::move(backend), kLockTimeout, nullptr,
                                                             m_environment.currentDateProvider);
    auto logger = std::make_shared<LockingLogger>(Logger::sharedLogger());
    auto gateway = std::make_shared<locking::FileLockingPassiveGateway>(std::move(executor), gatewayConfiguration(), nullptr,
                                                                        std::move(logger), nullptr, m_environment);
    // Taken only now, so that lookups for other drives do not wait while the backend, executor and
    // gateway are being built.
    MutexLock lock(m_mutex);
    m_gatewaysPerDrive.insert_or_assign(drive.driveUUID, std::move(gateway));
}

void LockingService::removeGateway(const std::string& driveUUID)
{
    // Declared outside the inner block so that it is destroyed after the MutexLock. Moving the
    // pointer out of the map first leaves erase with only an empty one to destroy.
    std::shared_ptr<locking::FileLockingPassiveGateway> removed;
    {
        MutexLock lock(m_mutex);
        auto found = m_gatewaysPerDrive.find(driveUUID);
        if (found == m_gatewaysPerDrive.end())
            return;
        removed = std::move(found->second);
        m_gatewaysPerDrive.erase(found);
    }
    // The gateway is released here, outside the lock.
}

// Hands out a shared copy, not a reference into the map, so the gateway stays valid for the caller
// even when an unmount event erases the entry right after the mutex is released.
std::shared_ptr<locking::FileLockingPassiveGateway> LockingService::gateway(const std::string& driveUUID) const
{
    MutexLock lock(m_mutex);
    auto found = m_gatewaysPerDrive.find(driveUUID);
    return found == m_gatewaysPerDrive.end() ? nullptr : found->second;
}

std::optional<nlohmann::json> LockingService::didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                             std::optional<Error>& error)
{
    // Each report: decode its payload, then apply it to the drive's gateway when there is one.
    auto apply = [&]<typename Payload>(auto&& store) -> std::optional<nlohmann::json> {
        // Decoding comes before the lookup, so malformed parameters are an error even for a drive
        // without a gateway, whereas a well-formed report for such a drive is dropped and still
        // answered with {}.
        auto payload = Payload::fromJson(params);
        if (!payload) {
            error = payload.error();
            return std::nullopt;
        }
        if (auto found = gateway(payload->driveId))
            store(found->storeSynchronization(), *payload);
        return nlohmann::json::object();
    };
    using Synchronization = locking::FileLocksStoreSynchronization;
    // The payload type appears in no argument of the lambda and cannot be deduced, hence the
    // explicit operator() call that names it.
    if (method == IPCRequests::DidStoreLockStatus::kMethod)
        return apply.operator()<IPCRequests::DidStoreLockStatus>(
            [](Synchronization& storage, const IPCRequests::DidStoreLockStatus& report) {
                storage.storeLockStatus(report.status, report.path, report.policy);
                // A walk reports every file it lists, nearly all unlocked: only a held document is worth a
                // line in the user's log.
                nlohmann::json params{{"drive", report.driveId},
                                      {"path", report.path},
                                      {"state", report.status.isLocked() ? "locked" : "unlocked"},
                                      {"policy", report.policy.toJson()}};
                if (report.status.isLocked())
                    Logger::sharedLogger()->info("Mirrored a daemon's lock status", std::move(params));
                else
                    Logger::sharedLogger()->debug("Mirrored a daemon's lock status", std::move(params));
            });
    if (method == IPCRequests::DidStoreLockStatuses::kMethod)
        return apply.operator()<IPCRequests::DidStoreLockStatuses>(
            [](Synchronization& storage, const IPCRequests::DidStoreLockStatuses& report) {
                // The report keys the statuses by item path; the storage keys a directory's items by name.
                locking::FileLockStatusesByName byName;
                // For example, the status under "/Shared/Plan.docx" is stored as "Plan.docx" for
                // the directory "/Shared". If two paths had the same last component they would
                // share one key, and the later one in iteration order would win.
                for (const auto& [itemPath, status] : report.statuses)
                    byName.insert_or_assign(CloudPath::lastComponent(itemPath), status);
                storage.storeLockStatuses(byName, report.directory, report.policy);
            });
    if (method == IPCRequests::DidClearLockStatus::kMethod)
        return apply.operator()<IPCRequests::DidClearLockStatus>(
            [](Synchronization& storage, const IPCRequests::DidClearLockStatus& report) { storage.clearLockStatus(report.path); });
    if (method == IPCRequests::DidClearRemoteLockStatuses::kMethod)
        return apply.operator()<IPCRequests::DidClearRemoteLockStatuses>(
            [](Synchronization& storage, const IPCRequests::DidClearRemoteLockStatuses&) { storage.clearRemoteLockStatuses(); });
    // Only a name that matched no branch gets here, since each branch above returns its own
    // result.
    error = IPCError::make(IPCError::unknownMethod, method);
    return std::nullopt;
}

void LockingService::fetchFileLockFor(const Drive& drive, const std::string& path, Completion completion)
{
    auto found = gateway(drive.driveUUID);
    if (!found) {
        // Posting to a queue keeps the completion from running inside this call, so a caller sees
        // the same asynchronous pattern for an unknown drive as for a slow answer.
        DispatchQueue::global()->async([completion = std::move(completion)] {
            completion(std::nullopt, Error::make(kErrorDomain, -1, "Unknown drive"));
        });
        return;
    }
    found->fileLockStatus(path, locking::FileLockQueryOptions(),
                          [completion = std::move(completion)](locking::FileLockingResult<locking::FileLockStatus> result) {
                              if (!result) {
                                  completion(std::nullopt, result.error().toError());
                                  return;
                              }
                              // A lock held through this client becomes an empty lock with no
                              // error, the same answer as for an unlocked file, so the caller
                              // cannot tell the two apart.
                              completion(RemoteFileLockBridge::fromStatus(*result), std::nullopt);
                          });
}
