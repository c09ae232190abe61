// The application's end of the command-line tool: every "cli_" call reaches this service, which hands it
// to the first registered handler that takes the name. It also keeps the pending folder commands (offline
// paths and connected folders that could not run at once) per drive in "PendingConnectedFolders.plist",
// and runs them when their drive is mounted while an internet connection is available.
//
// Lock order: the two pending-command locks are never held together; m_mountedDrivesMutex is taken alone.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Common/DataStorage/DKDataStorage.h"
#include "Common/EventBus/OVEventListener.h"
#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersDispatcher.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServer.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"
#include "Common/Models/Drive.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/CommandLineService/CommandLineOfflineOperations.h"
#include "Platform/Dispatch/Mutex.h"

// Value type: one stored folder command ({"type", and the path keys of its kind}).
class OVListenersDispatcher;

struct CommandLinePendingCommand {
    std::string type;  // "connect", "disconnect", "sync", "unsync", "unsync-all", "include", "exclude"
    std::string cloudPath;
    std::string localPath;
};

// Owner: the application (std::shared_ptr; its handlers hold it weakly). Thread-safe: all methods. Calls
// arrive on the IPC server's callbacks queue; drive and connection changes on their senders' queues.
// m_connectedFoldersMutex guards m_pendingConnectedFoldersCommands, m_syncFoldersMutex guards
// m_pendingSyncFoldersCommands (each for the whole read-modify-save), m_mountedDrivesMutex guards
// m_mountedDrives.
class DKCommandLineService : public OrvaneDriveServerDelegate,
                             public OVEventListener,
                             public std::enable_shared_from_this<DKCommandLineService> {
public:
    static constexpr const char* kPendingCommandsFileName = "PendingConnectedFolders.plist";
    static constexpr const char* kConnectedFoldersKey = "pending-connected-folders-commands";
    static constexpr const char* kSyncFoldersKey = "sync-folders-commands";
    using PendingCommands = std::map<std::string, std::vector<CommandLinePendingCommand>>;

    // connectionMonitor and offlineOperations may be null (no connection is then assumed, and pending
    // commands wait). Observes every connection change of the monitor from now on.
    static std::shared_ptr<DKCommandLineService> serviceWithOrvaneDriveServer(
        std::shared_ptr<OrvaneDriveServer> server, std::shared_ptr<DKNamedEventsSyncHandlersDispatcher> callsDispatcher,
        std::shared_ptr<DKDataStorage> dataStorage, std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
        std::shared_ptr<CommandLineOfflineOperations> offlineOperations);

    // The event bus whose drive events start() follows (mounted, unmounted, removed) and on which the
    // pending commands are fired; set before start.
    void setListenersDispatcher(std::shared_ptr<OVListenersDispatcher> dispatcher);
    // Loads the pending commands (an empty list, logged, when nothing can be read), then follows the drive
    // events of the event bus, when one was set. Always succeeds.
    Status start();
    // The service runs until the application ends: stop does nothing and reports false.
    bool stop() { return false; }
    int status() const { return 0; }

    // Hands the call to the handlers; none when no handler takes the name.
    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>& error) override;

    // Each adds one record at the end of the drive's list and saves that list's dictionary. False (and
    // nothing stored) when a required path is missing, or the drive id is empty.
    bool scheduleAddingConnectedFolder(const std::string& localPath, const std::string& cloudPath,
                                       const std::string& driveId);
    bool scheduleRemovingConnectedFolder(const std::string& localPath, const std::string& driveId);
    bool scheduleSyncingFolder(const std::string& cloudPath, const std::string& driveId);
    bool scheduleUnsyncingFolder(const std::string& cloudPath, const std::string& driveId);
    bool scheduleUnsyncingAllFolders(const std::string& driveId);
    bool scheduleIncludingPath(const std::string& cloudPath, const std::string& driveId);
    bool scheduleExcludingPath(const std::string& cloudPath, const std::string& driveId);

    // Takes the drive's commands out of both lists and saves them (each under its lock), then fires each
    // as its request event on the event bus, for the offline service: connected-folder commands first,
    // then sync-folder commands, each in queue order. Every command is fired at most once; one whose path
    // no longer resolves is dropped. Without offline operations or an event bus nothing is taken out.
    void runPendingCommands(const Drive& drive);
    // Removes the drive's commands from both lists and saves them.
    void clearPendingCommands(const std::string& driveId);

    // Drive events (the drives service's mounted, unmounted and removed drive events).
    void driveMounted(const Drive& drive);
    void driveUnmounted(const std::string& driveId);
    void driveRemoved(const std::string& driveId);
    // A connection change: runs the pending commands of every mounted drive that has a connection.
    void connectionChanged();
    // The drives service's events, one at a time in their order.
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

    PendingCommands pendingConnectedFoldersCommands() const;
    PendingCommands pendingSyncFoldersCommands() const;
    const std::shared_ptr<OrvaneDriveServer>& orvaneDriveServer() const { return m_server; }
    const std::shared_ptr<DKNamedEventsSyncHandlersDispatcher>& remoteCallsDispatcher() const
    {
        return m_callsDispatcher;
    }
    const std::shared_ptr<OVConnectionMonitorProtocol>& connectionMonitor() const { return m_connectionMonitor; }
    // Publishes a status notification of a long operation; false when it could not be sent.
    bool publishStatus(const std::string& name, const nlohmann::json& params) const;

private:
    DKCommandLineService(std::shared_ptr<OrvaneDriveServer> server,
                         std::shared_ptr<DKNamedEventsSyncHandlersDispatcher> callsDispatcher,
                         std::shared_ptr<DKDataStorage> dataStorage,
                         std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                         std::shared_ptr<CommandLineOfflineOperations> offlineOperations);
    void observeConnection();
    bool schedule(bool connectedFolders, const std::string& driveId, CommandLinePendingCommand command);
    PendingCommands load(const char* key, const char* failureMessage);
    void saveLocked(const char* key, const PendingCommands& commands);
    void runCommand(const CommandLinePendingCommand& command, const Drive& drive);

    // Set once in the constructor.
    const std::shared_ptr<OrvaneDriveServer> m_server;
    const std::shared_ptr<DKNamedEventsSyncHandlersDispatcher> m_callsDispatcher;
    const std::shared_ptr<DKDataStorage> m_dataStorage;
    const std::shared_ptr<OVConnectionMonitorProtocol> m_connectionMonitor;
    const std::shared_ptr<CommandLineOfflineOperations> m_offlineOperations;
    ConnectionObservationTokenPtr m_connectionObservationToken;  // set by create, before any other use
    std::shared_ptr<OVListenersDispatcher> m_listenersDispatcher;  // set before start, then read only
    const DispatchQueuePtr m_driveEventsQueue = DispatchQueue::createSerial("com.orvane.services.commandline.drive-events");
    mutable Mutex m_connectedFoldersMutex;
    PendingCommands m_pendingConnectedFoldersCommands GUARDED_BY(m_connectedFoldersMutex);
    mutable Mutex m_syncFoldersMutex;
    PendingCommands m_pendingSyncFoldersCommands GUARDED_BY(m_syncFoldersMutex);
    mutable Mutex m_mountedDrivesMutex;
    std::map<std::string, Drive> m_mountedDrives GUARDED_BY(m_mountedDrivesMutex);
};
