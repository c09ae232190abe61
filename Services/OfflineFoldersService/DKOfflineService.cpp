// The offline service: state, lifecycle, routing, loading and the merge of a drive's subscribed paths.
// The commands are in DKOfflineServiceCommands.cpp, connected folders and the path-status relay in
// DKOfflineServiceConnectedFolders.cpp.
#include "Services/OfflineFoldersService/DKOfflineService.h"

#include <algorithm>

#include "Common/EventBus/OVEventType.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServer.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/IPCNames/OVOfflineEvent.h"
#include "Common/Logger/Logger.h"
#include "Common/OfflinePaths/OfflinePathRelations.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DesktopSync/DKDesktopSyncNotification.h"
#include "Services/DesktopSync/DKDesktopSyncSettingsSink.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"
#include "Services/OfflineFoldersService/Payloads/OfflineServiceSubscribedPathsPayload.h"

namespace {
// The engine's notifications that nothing here handles on purpose.
bool isIgnoredEngineNotification(const std::string& method)
{
    return method == "path_content_update" || method == "sync_service_initialized" || method == "drive_removed";
}

std::string errorMessage(const std::optional<Error>& error)
{
    return error ? error->message : std::string("Unknown error occurred");
}
}

std::shared_ptr<DKOfflineService> DKOfflineService::create(Collaborators collaborators)
{
    auto service = std::shared_ptr<DKOfflineService>(new DKOfflineService(std::move(collaborators)));
    if (service->m_listenersDispatcher)
        service->m_listenersDispatcher->addListener(service, OVEventType::of<DrivesServiceOpenedOfflineFilesEvent>());
    return service;
}

DKOfflineService::DKOfflineService(Collaborators collaborators)
    : m_desktopSyncManager(std::move(collaborators.desktopSyncManager))
    , m_server(std::move(collaborators.server))
    , m_listenersDispatcher(std::move(collaborators.listenersDispatcher))
    , m_drivesService(std::move(collaborators.drivesService))
    , m_notifications(std::move(collaborators.notifications))
    , m_logger(std::move(collaborators.logger))
    , m_fireAnalyticsEvent(std::move(collaborators.fireAnalyticsEvent))
    , m_queue(DispatchQueue::createSerial(kQueueLabel))
    , m_eventsQueue(DispatchQueue::createSerial(std::string(kQueueLabel) + ".events"))
    , m_notificationsDispatcher(DKNamedEventsAsyncHandlersDispatcher::dispatcherWithCallbacksQueue(m_queue, true))
{
}

DKOfflineService::~DKOfflineService() = default;

std::shared_ptr<Logger> DKOfflineService::logger() const
{
    return m_logger ? m_logger : Logger::sharedLogger();
}

Status DKOfflineService::start()
{
    {
        MutexLock lock(m_startMutex);
        if (m_started)
            return {};
        m_started = true;
    }
    auto self = shared_from_this();
    if (m_listenersDispatcher) {
        for (const auto& type : {OVEventType::of<DrivesServiceAddedDriveEvent>(), OVEventType::of<DrivesServiceMountedDriveEvent>(),
                                 OVEventType::of<DrivesServiceUnmountedDriveEvent>(),
                                 OVEventType::of<DrivesServiceCloudStartPathUpdatedEvent>(),
                                 OVEventType::of<DKFolderSyncRequestedEvent>(), OVEventType::of<DKFolderUnsyncRequestedEvent>(),
                                 OVEventType::of<DKFolderUnsyncAllRequestedEvent>(), OVEventType::of<DKIncludePathRequestedEvent>(),
                                 OVEventType::of<DKExcludePathRequestedEvent>(), OVEventType::of<DKFolderConnectionRequestedEvent>(),
                                 OVEventType::of<DKFolderDisconnectionRequestedEvent>()})
            m_listenersDispatcher->addListener(self, type, m_eventsQueue);
    }
    m_desktopSyncManager->setDelegate(std::weak_ptr<DKDesktopSyncManagerDelegate>(self));
    if (m_drivesService) {
        for (const auto& [uuid, drive] : m_drivesService->loadedDrives()) {
            fetchSubscribedPathsForDriveID(drive->driveID());
            fetchConnectedFoldersForDriveID(drive->driveID());
        }
    }
    return {};
}

int DKOfflineService::status() const
{
    const auto& lifecycle = m_desktopSyncManager->lifecycleManager();
    return lifecycle && lifecycle->isUpAndRunning() ? 0 : 1;
}

std::optional<nlohmann::json> DKOfflineService::didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                               std::optional<Error>&)
{
    logger()->debug("Handling call", {{"eventName", method}, {"params", params.is_null() ? nlohmann::json::object() : params}});
    return m_callsDispatcher->dispatchEventWithName(method, params.is_object() ? params : nlohmann::json::object());
}

void DKOfflineService::desktopSyncManagerDidRecievedNotification(DKDesktopSyncManager&,
                                                                 const std::shared_ptr<DKDesktopSyncNotification>& notification)
{
    auto method = notification->method().value_or("");
    auto params = notification->params().is_object() ? notification->params() : nlohmann::json::object();
    logger()->debug("Offline Service did get notification", {{"params", params}, {"method", method}});
    std::weak_ptr<DKOfflineService> weak = weak_from_this();
    m_notificationsDispatcher->dispatchEventWithName(method, params, nullptr, [weak, method, params](const Error& error) {
        auto self = weak.lock();
        if (!self)
            return;
        nlohmann::json details = {{"params", params}, {"method", method}, {"error", error.message}};
        if (isIgnoredEngineNotification(method))
            self->logger()->info("Notification ignored.", details);
        else if (error.domain == "com.orvane.remoteAction.request.taskCompleted.confirmation")
            self->logger()->warning("Notification handling error", details);
        else
            self->logger()->error("Notification handling error", details);
    });
}

void DKOfflineService::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    if (auto opened = std::dynamic_pointer_cast<const DrivesServiceOpenedOfflineFilesEvent>(event)) {
        std::set<std::string> paths;
        for (const auto& file : opened->openedFiles)
            if (file)
                paths.insert(file->path);
        MutexLock lock(m_openedFilesMutex);
        m_openedFiles[opened->driveID] = std::move(paths);
        return;
    }
    if (auto moved = std::dynamic_pointer_cast<const DrivesServiceCloudStartPathUpdatedEvent>(event)) {
        if (moved->drive)
            unsubscribePathsOutsideCloudStartPath(
                subscribedPathsOutsideCloudStartPathForDriveID(moved->drive->driveID(), moved->drive->cloudStartPath),
                moved->drive->driveID());
        return;
    }
    if (handleRequestedEvent(event))
        return;
    auto driveEvent = std::dynamic_pointer_cast<const DrivesServiceEvent>(event);
    if (!driveEvent || !driveEvent->drive)
        return;
    const auto driveId = driveEvent->drive->driveID();
    if (std::dynamic_pointer_cast<const DrivesServiceAddedDriveEvent>(event)
        || std::dynamic_pointer_cast<const DrivesServiceMountedDriveEvent>(event)) {
        if (status() == 0) {
            fetchSubscribedPathsForDriveID(driveId);
            fetchConnectedFoldersForDriveID(driveId);
        }
        MutexLock lock(m_connectedDrivesMutex);
        m_connectedDrives.insert(driveId);
        return;
    }
    if (std::dynamic_pointer_cast<const DrivesServiceUnmountedDriveEvent>(event)) {
        updateConnectedFolders({}, driveId);
        MutexLock lock(m_connectedDrivesMutex);
        m_connectedDrives.erase(driveId);
    }
}

bool DKOfflineService::handleRequestedEvent(const std::shared_ptr<const OVEvent>& event)
{
    if (auto sync = std::dynamic_pointer_cast<const DKFolderSyncRequestedEvent>(event))
        subscribePaths({sync->cloudPath}, sync->driveId);
    else if (auto unsync = std::dynamic_pointer_cast<const DKFolderUnsyncRequestedEvent>(event))
        unsubscribePaths({unsync->cloudPath}, unsync->driveId);
    else if (auto unsyncAll = std::dynamic_pointer_cast<const DKFolderUnsyncAllRequestedEvent>(event))
        unsubscribeAllForDriveId(unsyncAll->driveId);
    else if (auto include = std::dynamic_pointer_cast<const DKIncludePathRequestedEvent>(event))
        includePaths({include->cloudPath}, include->driveId);
    else if (auto exclude = std::dynamic_pointer_cast<const DKExcludePathRequestedEvent>(event))
        excludePaths({exclude->cloudPath}, exclude->driveId);
    else if (auto connect = std::dynamic_pointer_cast<const DKFolderConnectionRequestedEvent>(event))
        connectFolder(connect->localPath, connect->cloudPath, connect->driveId, false, kSourceCommandLine);
    else if (auto disconnect = std::dynamic_pointer_cast<const DKFolderDisconnectionRequestedEvent>(event))
        disconnectFolder(disconnect->localPath, disconnect->driveId, false, kSourceCommandLine);
    else
        return false;
    return true;
}

std::set<std::string> DKOfflineService::connectedDrives() const
{
    MutexLock lock(m_connectedDrivesMutex);
    return m_connectedDrives;
}

void DKOfflineService::publish(const std::string& name, nlohmann::json params)
{
    if (!m_server)
        return;
    auto notification = DKIPCTransportGenericNotification::notificationWithName(name, std::move(params));
    m_server->publishNotification(*notification);
}

// ---- Loading ----

void DKOfflineService::fetchSubscribedPathsForDriveID(const std::string& driveId)
{
    logger()->debug("Loading subscribed paths list from Sync Service", {{"driveID", driveId}});
    std::weak_ptr<DKOfflineService> weak = weak_from_this();
    m_desktopSyncManager->subscribedPathsDriveId(
        driveId,
        [weak, driveId](const std::optional<nlohmann::json>& result) {
            auto self = weak.lock();
            if (!self)
                return;
            auto response = result.value_or(nlohmann::json::object());
            self->logger()->debug("Got subscribed paths list", {{"driveId", driveId}, {"subscribedPaths", response}});
            auto payload = OfflineServiceSubscribedPathsPayload::payloadFromParams(response);
            if (!payload) {
                self->logger()->error("Cannot parse subscribed paths for drive",
                                      {{"driveID", driveId}, {"error", payload.error().message}});
                return;
            }
            self->updateSubscribedPathsWithPaths(payload->paths(), driveId);
            for (const auto& entry : self->subscribedPathsForDriveID(driveId))
                self->resendNotificationsForPath(entry.path(), driveId);
        },
        [weak, driveId](const std::optional<Error>& error, const auto&) {
            if (auto self = weak.lock())
                self->logger()->error("Cannot load subscribed paths for drive", {{"driveID", driveId}, {"error", errorMessage(error)}});
        });
}

void DKOfflineService::reloadData()
{
    for (const auto& driveId : connectedDrives()) {
        fetchSubscribedPathsForDriveID(driveId);
        fetchConnectedFoldersForDriveID(driveId);
    }
}

void DKOfflineService::updateSubscribedPathsWithPaths(const std::vector<SubscribedPath>& paths, const std::string& driveId)
{
    std::vector<SubscribedPath> reported;
    for (const auto& entry : paths) {
        reported.insert(reported.begin(), entry);
        for (const auto& excluded : entry.excludedPaths())
            reported.push_back(SubscribedPath::subscribedPathWithPath(excluded, SubscribedPathStatus::excluded));
    }
    updateSubscribedPaths(reported, driveId);
}

std::vector<SubscribedPath> DKOfflineService::mergedSubscribedPaths(const std::vector<SubscribedPath>& paths)
{
    std::vector<SubscribedPath> synced, excluded, stashed, removed, requested, removals;
    for (const auto& entry : paths) {
        switch (entry.status()) {
        case SubscribedPathStatus::synced: synced.push_back(entry); break;
        case SubscribedPathStatus::excluded: excluded.push_back(entry); break;
        case SubscribedPathStatus::stashed:
        case SubscribedPathStatus::stashResolved: stashed.push_back(entry); break;
        case SubscribedPathStatus::removed: removed.push_back(entry); break;
        case SubscribedPathStatus::pending: requested.push_back(entry); break;
        case SubscribedPathStatus::unsubscribing: removals.push_back(entry); break;
        default: break;
        }
    }
    auto inAny = [](const SubscribedPath& entry, std::initializer_list<const std::vector<SubscribedPath>*> lists) {
        for (const auto* list : lists)
            if (std::find(list->begin(), list->end(), entry) != list->end())
                return true;
        return false;
    };
    // Removals of paths known under no other status are done: they go.
    std::vector<SubscribedPath> unknown;
    for (const auto& entry : removals)
        if (!inAny(entry, {&synced, &excluded, &stashed, &removed}))
            unknown.push_back(entry);
    std::erase_if(removals, [&](const SubscribedPath& entry) { return inAny(entry, {&unknown}); });
    // A removal in progress replaces the synced, held-back or removed entry of its path.
    for (auto* bucket : {&synced, &stashed, &removed})
        std::erase_if(*bucket, [&](const SubscribedPath& entry) { return inAny(entry, {&removals}); });
    std::vector<SubscribedPath> merged;
    for (const auto* bucket : {&synced, &excluded, &stashed, &requested, &removals})
        merged.insert(merged.end(), bucket->begin(), bucket->end());
    return merged;
}

std::shared_ptr<Mutex> DKOfflineService::driveLock(const std::string& driveId)
{
    MutexLock lock(m_driveLocksMutex);
    auto& mutex = m_driveLocks[driveId];
    if (!mutex)
        mutex = std::make_shared<Mutex>();
    return mutex;
}

void DKOfflineService::updateSubscribedPaths(const std::vector<SubscribedPath>& paths, const std::string& driveId)
{
    {
        auto mutex = driveLock(driveId);
        MutexLock lock(*mutex);
        m_container->setSubscribedPaths(mergedSubscribedPaths(paths), driveId);
    }
    publishSubscribedPathsLater(driveId);
}

void DKOfflineService::markPaths(const std::vector<std::string>& paths, const std::string& driveId,
                                 SubscribedPathStatus status, bool replacing)
{
    {
        // Read, change and store under the drive's lock, so that an engine report merged meanwhile is
        // neither lost nor able to drop this mark.
        auto mutex = driveLock(driveId);
        MutexLock lock(*mutex);
        auto current = m_container->subscribedPathsForDriveID(driveId);
        for (const auto& path : paths) {
            auto entry = SubscribedPath::subscribedPathWithPath(path, status);
            if (replacing)
                std::erase(current, entry);
            current.push_back(entry);
        }
        m_container->setSubscribedPaths(mergedSubscribedPaths(current), driveId);
    }
    if (status == SubscribedPathStatus::pending && m_listenersDispatcher)
        for (const auto& path : paths)
            m_listenersDispatcher->fireEvent(std::make_shared<DKOfflineServiceSubscribtionAddedEvent>(driveId, path));
    publishSubscribedPathsLater(driveId);
}

void DKOfflineService::publishSubscribedPathsLater(const std::string& driveId)
{
    // Each publication reads the list when it runs on the serial queue: the last one sent always carries
    // the latest merge, whatever order the merges finished in.
    std::weak_ptr<DKOfflineService> weak = weak_from_this();
    m_queue->async([weak, driveId] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_listenersDispatcher)
            self->m_listenersDispatcher->fireEvent(std::make_shared<DKOfflineServiceUpdateSubscriptionStatusEvent>(driveId));
        auto list = nlohmann::json::array();
        for (const auto& entry : self->subscribedPathsForDriveID(driveId))
            if (!entry.path().empty())
                list.push_back(entry.toDictionary());
        self->publish(std::string(OVOfflineEvent::subscribedPathsUpdated), {{"driveId", driveId}, {"subscribedPaths", list}});
    });
}

// ---- Queries ----

std::vector<SubscribedPath> DKOfflineService::subscribedPathsForDriveID(const std::string& driveId) const
{
    return m_container->subscribedPathsForDriveID(driveId);
}

std::vector<SubscribedPath> DKOfflineService::pathStatusesForDriveID(const std::string& driveId) const
{
    return m_container->syncPathStatusesForDriveID(driveId);
}

std::vector<std::string> DKOfflineService::stashedPathsForDriveID(const std::string& driveId) const
{
    std::vector<std::string> paths;
    for (const auto& entry : subscribedPathsForDriveID(driveId))
        if (entry.status() == SubscribedPathStatus::stashed)
            paths.push_back(entry.path());
    return paths;
}

std::vector<std::string> DKOfflineService::subscribedPathsOutsideCloudStartPathForDriveID(
    const std::string& driveId, const std::string& cloudStartPath) const
{
    std::vector<std::string> paths;
    for (const auto& entry : subscribedPathsForDriveID(driveId))
        if (!OfflinePathRelations::isAtOrUnder(entry.path(), cloudStartPath))
            paths.push_back(entry.path());
    return paths;
}

bool DKOfflineService::isAnyFileOpenedForDrive(const std::string& driveId, const std::string& path) const
{
    bool opened = false;
    {
        MutexLock lock(m_openedFilesMutex);
        auto found = m_openedFiles.find(driveId);
        if (found != m_openedFiles.end())
            opened = std::any_of(found->second.begin(), found->second.end(),
                                 [&](const std::string& file) { return OfflinePathRelations::isAtOrUnder(file, path); });
    }
    if (opened)
        logger()->info("File opened for offline directory", {{"driveId", driveId}, {"path", path}});
    return opened;
}

void DKOfflineService::complete(const Completion& completion, const Status& result) const
{
    if (completion)
        completion(result);
}

void DKOfflineService::updateSettingsWithParameters(const nlohmann::json& representation, std::vector<std::string> driveIds)
{
    DKDesktopSyncSettingsSink(m_desktopSyncManager).updateSettingsWithParameters(representation, std::move(driveIds));
}
