#include "Services/CommandLineService/DKCommandLineService.h"

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/Logger/Logger.h"
#include "Services/CommandLineService/CommandLineCallParameters.h"
#include "Services/DrivesService/DrivesServiceEvents.h"

namespace {

constexpr const char* kTypeKey = "type";
constexpr const char* kCloudPathKey = "cloudPath";
constexpr const char* kLocalPathKey = "localPath";

KeyedArchiveValue encode(const DKCommandLineService::PendingCommands& commands)
{
    KeyedArchiveValue::Dictionary drives;
    for (const auto& [driveId, list] : commands) {
        KeyedArchiveValue::Array records;
        for (const auto& command : list) {
            KeyedArchiveValue::Dictionary record{{kTypeKey, command.type}};
            if (!command.cloudPath.empty())
                record[kCloudPathKey] = command.cloudPath;
            if (!command.localPath.empty())
                record[kLocalPathKey] = command.localPath;
            records.emplace_back(std::move(record));
        }
        drives[driveId] = std::move(records);
    }
    return drives;
}

DKCommandLineService::PendingCommands decode(const KeyedArchiveValue& value)
{
    DKCommandLineService::PendingCommands commands;
    const auto* drives = value.dictionaryValue();
    if (!drives)
        return commands;
    auto text = [](const KeyedArchiveValue::Dictionary& record, const char* key) {
        auto found = record.find(key);
        const std::string* string = found == record.end() ? nullptr : found->second.stringValue();
        return string ? *string : std::string();
    };
    for (const auto& [driveId, list] : *drives) {
        const auto* records = list.arrayValue();
        if (!records)
            continue;
        for (const auto& entry : *records) {
            const auto* record = entry.dictionaryValue();
            if (!record)
                continue;
            commands[driveId].push_back({text(*record, kTypeKey), text(*record, kCloudPathKey), text(*record, kLocalPathKey)});
        }
    }
    return commands;
}

std::optional<CommandLineFolderOperation> operationForType(const std::string& type)
{
    if (type == "connect")
        return CommandLineFolderOperation::connect;
    if (type == "disconnect")
        return CommandLineFolderOperation::disconnect;
    if (type == "sync")
        return CommandLineFolderOperation::subscribe;
    if (type == "unsync")
        return CommandLineFolderOperation::unsubscribe;
    if (type == "unsync-all")
        return CommandLineFolderOperation::unsubscribeAll;
    if (type == "include")
        return CommandLineFolderOperation::include;
    if (type == "exclude")
        return CommandLineFolderOperation::exclude;
    return std::nullopt;
}

}  // namespace

std::shared_ptr<DKCommandLineService> DKCommandLineService::serviceWithOrvaneDriveServer(
    std::shared_ptr<OrvaneDriveServer> server, std::shared_ptr<DKNamedEventsSyncHandlersDispatcher> callsDispatcher,
    std::shared_ptr<DKDataStorage> dataStorage, std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
    std::shared_ptr<CommandLineOfflineOperations> offlineOperations)
{
    std::shared_ptr<DKCommandLineService> service(new DKCommandLineService(
        std::move(server), std::move(callsDispatcher), std::move(dataStorage), std::move(connectionMonitor),
        std::move(offlineOperations)));
    service->observeConnection();
    return service;
}

DKCommandLineService::DKCommandLineService(std::shared_ptr<OrvaneDriveServer> server,
                                           std::shared_ptr<DKNamedEventsSyncHandlersDispatcher> callsDispatcher,
                                           std::shared_ptr<DKDataStorage> dataStorage,
                                           std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                                           std::shared_ptr<CommandLineOfflineOperations> offlineOperations)
    : m_server(std::move(server)),
      m_callsDispatcher(callsDispatcher ? std::move(callsDispatcher)
                                        : std::make_shared<DKNamedEventsSyncHandlersDispatcher>()),
      m_dataStorage(std::move(dataStorage)),
      m_connectionMonitor(std::move(connectionMonitor)),
      m_offlineOperations(std::move(offlineOperations))
{
}

void DKCommandLineService::observeConnection()
{
    if (!m_connectionMonitor)
        return;
    std::weak_ptr<DKCommandLineService> weakSelf = weak_from_this();
    m_connectionObservationToken = m_connectionMonitor->observeAll([weakSelf](const ConnectionStatus& status) {
        if (!status.hasInternetConnection())
            return;
        if (auto self = weakSelf.lock())
            self->connectionChanged();
    });
}

void DKCommandLineService::setListenersDispatcher(std::shared_ptr<OVListenersDispatcher> dispatcher)
{
    m_listenersDispatcher = std::move(dispatcher);
}

Status DKCommandLineService::start()
{
    auto connected = load(kConnectedFoldersKey, "Unable to load pending connected folders");
    {
        MutexLock lock(m_connectedFoldersMutex);
        m_pendingConnectedFoldersCommands = std::move(connected);
    }
    auto sync = load(kSyncFoldersKey, "Unable to load pending sync folders");
    {
        MutexLock lock(m_syncFoldersMutex);
        m_pendingSyncFoldersCommands = std::move(sync);
    }
    if (m_listenersDispatcher) {
        auto self = shared_from_this();
        for (const auto& type : {OVEventType::of<DrivesServiceMountedDriveEvent>(), OVEventType::of<DrivesServiceUnmountedDriveEvent>(),
                                 OVEventType::of<DrivesServiceRemovedDriveEvent>()})
            m_listenersDispatcher->addListener(self, type, m_driveEventsQueue);
    }
    return {};
}

void DKCommandLineService::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    auto driveEvent = std::dynamic_pointer_cast<const DrivesServiceEvent>(event);
    if (!driveEvent || !driveEvent->drive)
        return;
    if (std::dynamic_pointer_cast<const DrivesServiceMountedDriveEvent>(event))
        driveMounted(*driveEvent->drive);
    else if (std::dynamic_pointer_cast<const DrivesServiceUnmountedDriveEvent>(event))
        driveUnmounted(driveEvent->drive->driveID());
    else if (std::dynamic_pointer_cast<const DrivesServiceRemovedDriveEvent>(event))
        driveRemoved(driveEvent->drive->driveID());
}

DKCommandLineService::PendingCommands DKCommandLineService::load(const char* key, const char* failureMessage)
{
    if (!m_dataStorage)
        return {};
    auto value = m_dataStorage->loadObject(key);
    if (!value) {
        Logger::sharedLogger()->error(failureMessage, {{"error", value.error().message}});
        return {};
    }
    return decode(*value);
}

void DKCommandLineService::saveLocked(const char* key, const PendingCommands& commands)
{
    if (!m_dataStorage)
        return;
    // A failed save is logged by the storage; the in-memory lists stay authoritative.
    (void)m_dataStorage->saveObject(encode(commands), key);
}

std::optional<nlohmann::json> DKCommandLineService::didReceiveCall(const std::string& method,
                                                                   const nlohmann::json& params,
                                                                   std::optional<Error>& error)
{
    // Refused before any handler sees it: a call whose parameters do not fit changes nothing.
    if (auto refused = CommandLineCallParameters::refusal(method, params))
        return refused;
    return m_callsDispatcher->dispatchEventWithName(method, params, &error);
}

bool DKCommandLineService::schedule(bool connectedFolders, const std::string& driveId,
                                    CommandLinePendingCommand command)
{
    if (driveId.empty())
        return false;
    if (connectedFolders) {
        MutexLock lock(m_connectedFoldersMutex);
        m_pendingConnectedFoldersCommands[driveId].push_back(std::move(command));
        saveLocked(kConnectedFoldersKey, m_pendingConnectedFoldersCommands);
    } else {
        MutexLock lock(m_syncFoldersMutex);
        m_pendingSyncFoldersCommands[driveId].push_back(std::move(command));
        saveLocked(kSyncFoldersKey, m_pendingSyncFoldersCommands);
    }
    return true;
}

bool DKCommandLineService::scheduleAddingConnectedFolder(const std::string& localPath, const std::string& cloudPath,
                                                         const std::string& driveId)
{
    if (localPath.empty() || cloudPath.empty())
        return false;
    return schedule(true, driveId, {"connect", cloudPath, localPath});
}

bool DKCommandLineService::scheduleRemovingConnectedFolder(const std::string& localPath, const std::string& driveId)
{
    if (localPath.empty())
        return false;
    return schedule(true, driveId, {"disconnect", {}, localPath});
}

bool DKCommandLineService::scheduleSyncingFolder(const std::string& cloudPath, const std::string& driveId)
{
    return !cloudPath.empty() && schedule(false, driveId, {"sync", cloudPath, {}});
}

bool DKCommandLineService::scheduleUnsyncingFolder(const std::string& cloudPath, const std::string& driveId)
{
    return !cloudPath.empty() && schedule(false, driveId, {"unsync", cloudPath, {}});
}

bool DKCommandLineService::scheduleUnsyncingAllFolders(const std::string& driveId)
{
    return schedule(false, driveId, {"unsync-all", {}, {}});
}

bool DKCommandLineService::scheduleIncludingPath(const std::string& cloudPath, const std::string& driveId)
{
    return !cloudPath.empty() && schedule(false, driveId, {"include", cloudPath, {}});
}

bool DKCommandLineService::scheduleExcludingPath(const std::string& cloudPath, const std::string& driveId)
{
    return !cloudPath.empty() && schedule(false, driveId, {"exclude", cloudPath, {}});
}

void DKCommandLineService::runPendingCommands(const Drive& drive)
{
    if (!m_offlineOperations || !m_listenersDispatcher)
        return;  // nothing could carry them out: they wait
    // Taken out and saved under each list's lock, so two runs never see the same command.
    std::vector<CommandLinePendingCommand> connected;
    {
        MutexLock lock(m_connectedFoldersMutex);
        auto found = m_pendingConnectedFoldersCommands.find(drive.driveID());
        if (found != m_pendingConnectedFoldersCommands.end()) {
            connected = std::move(found->second);
            m_pendingConnectedFoldersCommands.erase(found);
            saveLocked(kConnectedFoldersKey, m_pendingConnectedFoldersCommands);
        }
    }
    std::vector<CommandLinePendingCommand> sync;
    {
        MutexLock lock(m_syncFoldersMutex);
        auto found = m_pendingSyncFoldersCommands.find(drive.driveID());
        if (found != m_pendingSyncFoldersCommands.end()) {
            sync = std::move(found->second);
            m_pendingSyncFoldersCommands.erase(found);
            saveLocked(kSyncFoldersKey, m_pendingSyncFoldersCommands);
        }
    }
    for (const auto& command : connected)
        runCommand(command, drive);
    for (const auto& command : sync)
        runCommand(command, drive);
}

void DKCommandLineService::runCommand(const CommandLinePendingCommand& command, const Drive& drive)
{
    auto operation = operationForType(command.type);
    if (!operation)
        return;  // an unknown type is dropped
    bool local = *operation == CommandLineFolderOperation::connect || *operation == CommandLineFolderOperation::disconnect;
    auto event = m_offlineOperations->requestEventForPendingCommand(
        *operation, drive, local ? command.localPath : command.cloudPath, command.cloudPath);
    if (!event) {
        Logger::sharedLogger()->info("Pending command dropped",
                                     {{"driveId", drive.driveID()}, {"type", command.type}, {"error", event.error().message}});
        return;
    }
    m_listenersDispatcher->fireEvent(*event);
}

void DKCommandLineService::clearPendingCommands(const std::string& driveId)
{
    {
        MutexLock lock(m_connectedFoldersMutex);
        m_pendingConnectedFoldersCommands.erase(driveId);
        saveLocked(kConnectedFoldersKey, m_pendingConnectedFoldersCommands);
    }
    MutexLock lock(m_syncFoldersMutex);
    m_pendingSyncFoldersCommands.erase(driveId);
    saveLocked(kSyncFoldersKey, m_pendingSyncFoldersCommands);
}

void DKCommandLineService::driveMounted(const Drive& drive)
{
    if (m_connectionMonitor && m_connectionMonitor->hasInternetConnection()
        && m_connectionMonitor->hasConnectionForDriveId(drive.driveID()))
        runPendingCommands(drive);
    MutexLock lock(m_mountedDrivesMutex);
    m_mountedDrives[drive.driveID()] = drive;
}

void DKCommandLineService::driveUnmounted(const std::string& driveId)
{
    MutexLock lock(m_mountedDrivesMutex);
    m_mountedDrives.erase(driveId);
}

void DKCommandLineService::driveRemoved(const std::string& driveId)
{
    clearPendingCommands(driveId);
}

void DKCommandLineService::connectionChanged()
{
    if (!m_connectionMonitor || !m_connectionMonitor->hasInternetConnection())
        return;
    std::map<std::string, Drive> mounted;
    {
        MutexLock lock(m_mountedDrivesMutex);
        mounted = m_mountedDrives;
    }
    for (const auto& [driveId, drive] : mounted) {
        if (m_connectionMonitor->hasConnectionForDriveId(driveId))
            runPendingCommands(drive);
    }
}

DKCommandLineService::PendingCommands DKCommandLineService::pendingConnectedFoldersCommands() const
{
    MutexLock lock(m_connectedFoldersMutex);
    return m_pendingConnectedFoldersCommands;
}

DKCommandLineService::PendingCommands DKCommandLineService::pendingSyncFoldersCommands() const
{
    MutexLock lock(m_syncFoldersMutex);
    return m_pendingSyncFoldersCommands;
}

bool DKCommandLineService::publishStatus(const std::string& name, const nlohmann::json& params) const
{
    if (!m_server)
        return false;
    return m_server->publishNotification(DKIPCTransportGenericNotification(name, params));
}
