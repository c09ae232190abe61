// The application's single owner of the drives: the loaded drives and pending drives, which drives are
// mounted, and the opened files of each mounted drive. Every change is stored in the drive store (or the
// pending-drives file), announced on the event bus and to the IPC clients, and passed on to the sync
// engine. It also answers the "drives" IPC calls through its handlers.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersDispatcher.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServer.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"
#include "Modules/Networking/APIClient/BackendProvider/DriveTokenProvider.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/DrivesService/DKDesktopSyncManaging.h"
#include "Services/DrivesService/DKDriveSettingsStorage.h"
#include "Services/DrivesService/DrivesCollaborators.h"
#include "Services/DrivesService/FileState.h"
#include "Services/DrivesService/PendingDrive.h"
#include "Platform/Dispatch/Mutex.h"

// What a pending drive is made from (the setup file, the command-line tool).
struct OVPendingDriveConfiguration {
    std::optional<std::string> username;
    std::optional<std::string> domainUrl;
    std::optional<std::string> driveLabel;
    std::optional<std::string> cloudStartPath;
    bool isAuthTypeSSO = false;
};

using PendingDriveMap = std::map<std::string, std::shared_ptr<const PendingDrive>>;

// Owner: the application (std::shared_ptr; operations hold it weakly). Queue: the five asynchronous
// operations run one at a time in submission order on "com.orvane.services.drives.operations"; their
// callbacks run on the callbacks queue "com.orvane.services.drives". Everything else is thread-safe.
// Locks (never nested, nothing called out while held): m_drivesMutex guards the loaded-drives map,
// m_mountMutex the mount records, m_pendingMutex the pending drives, m_filesMutex the opened files.
// It is also the backend provider's token provider: the drive store holds the current tokens.
class DKDrivesService : public OrvaneDriveServerDelegate,
                        public DriveTokenProvider,
                        public std::enable_shared_from_this<DKDrivesService> {
public:
    static constexpr const char* kErrorDomain = "com.orvane.drivesService";
    static constexpr const char* kCallbacksQueueLabel = "com.orvane.services.drives";
    using Completion = std::function<void()>;
    using ReplyCompletion = std::function<void(const nlohmann::json& reply)>;
    using Failure = std::function<void(const Error& error)>;

    struct Collaborators {
        std::shared_ptr<OrvaneDriveServer> server;  // may be null: nothing is published
        std::shared_ptr<DKDesktopSyncManaging> desktopSyncManager;
        std::shared_ptr<DKDriveSettingsStorage> driveSettingsStorage;
        std::filesystem::path pendingDrivesFile;  // "PendingDrives.json" next to "Drives.db"
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
        std::shared_ptr<DKDeviceTracking> deviceTracking;
        std::shared_ptr<DKDriveShortcutsManaging> shortcutsManager;
        std::filesystem::path unsyncedContentLocation;
        DispatchQueuePtr callbacksQueue;  // none: a new serial "com.orvane.services.drives"
    };

    static std::shared_ptr<DKDrivesService> create(Collaborators collaborators);
    ~DKDrivesService() override;

    // Loads the drives and the pending drives; always true (failures leave empty maps, logged).
    bool start();
    bool stop() { return true; }
    int status() const { return m_sync->isEngineRunning() ? 0 : 1; }

    // Asynchronous operations.
    void drives(std::function<void(const DriveMap&)> success);
    void saveDrive(std::shared_ptr<Drive> drive, std::shared_ptr<Token> token, Completion success, Failure failure);
    void removeDrive(std::shared_ptr<Drive> drive, Completion success, Failure failure);
    void mountDrive(std::shared_ptr<Drive> drive, ReplyCompletion success, Failure failure);
    // A drive that is not loaded is answered with failure (code -1) so a caller's completion always runs.
    void unmountDrive(std::shared_ptr<Drive> drive, ReplyCompletion success, Failure failure);
    // Waits until every queued operation has run (tests, shutdown).
    void waitForOperations();

    // Synchronous operations.
    // Hands the token to the other loaded drives of the drive's user id and the token's workgroup whose
    // stored token names the token's domain (the server that issued it); never to another server's.
    void updateTokenForDrivesAssociatedWithDrive(const Token& token, const Drive& drive);
    Expected<Token> readTokenForDrive(const Drive& drive);
    // The stored token without logging a missing one (DriveTokenProvider); none when absent or unreadable.
    std::shared_ptr<Token> tokenForDrive(const Drive& drive) override;
    void publishTokenChangedNotification(const Token& token);
    bool isDriveMounted(const std::string& driveUUID) const;
    bool isAnyDriveMounted() const;
    bool isLabelUnique(const std::string& label, const Drive* excluding = nullptr) const;
    std::shared_ptr<Drive> driveForLabel(const std::string& label) const;
    std::shared_ptr<const PendingDrive> pendingDriveForLabel(const std::string& label) const;
    bool isPendingDrive(const std::string& pendingDriveID) const;
    bool addPendingDrive(const OVPendingDriveConfiguration& configuration, const std::optional<std::string>& label);
    void removePendingDrive(const std::string& pendingDriveID);
    bool didOpenFile(const std::shared_ptr<FileState>& file, const std::string& driveUUID);
    bool didCloseFile(const std::shared_ptr<FileState>& file, const std::string& driveUUID);
    // None when the drive is not mounted.
    std::optional<std::vector<std::shared_ptr<FileState>>> openedOnlineFilesForDrive(const std::string& driveUUID) const;
    std::optional<std::vector<std::shared_ptr<FileState>>> openedOfflineFilesForDrive(const std::string& driveUUID) const;
    // Online and offline; the online member wins for a path in both.
    std::optional<std::vector<std::shared_ptr<FileState>>> openedFilesForDrive(const std::string& driveUUID) const;
    bool updateDrivesShortcuts();

    DriveMap loadedDrives() const;
    std::shared_ptr<Drive> loadedDrive(const std::string& driveUUID) const;
    PendingDriveMap loadedPendingDrives() const;
    DKNamedEventsSyncHandlersDispatcher& remoteCallsDispatcher() { return m_remoteCalls; }
    const std::shared_ptr<DKDesktopSyncManaging>& desktopSyncManager() const { return m_sync; }

    // IPC: the first registered handler that takes the name answers.
    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>& error) override;

private:
    explicit DKDrivesService(Collaborators collaborators);
    void enqueue(std::function<void(DKDrivesService&)> operation);
    void callback(std::function<void()> callback);
    void publishDriveSaved(const Drive& drive);
    void fire(std::shared_ptr<const OVEvent> event);
    void savePendingDrivesLocked(const PendingDriveMap& drives) REQUIRES(m_pendingMutex);
    bool recordFile(const std::shared_ptr<FileState>& file, const std::string& driveUUID, bool open);

    struct OpenedFiles {
        std::map<std::string, std::shared_ptr<FileState>> online;   // by FileState::key()
        std::map<std::string, std::shared_ptr<FileState>> offline;
    };

    // Set once in the constructor.
    const Collaborators m_collaborators;
    const std::shared_ptr<DKDesktopSyncManaging> m_sync;
    const DispatchQueuePtr m_callbacksQueue;
    const DispatchQueuePtr m_operationQueue;
    DKNamedEventsSyncHandlersDispatcher m_remoteCalls;
    mutable Mutex m_drivesMutex;
    DriveMap m_loadedDrives GUARDED_BY(m_drivesMutex);
    mutable Mutex m_mountMutex;
    std::map<std::string, bool> m_mountStatus GUARDED_BY(m_mountMutex);
    mutable Mutex m_pendingMutex;
    PendingDriveMap m_loadedPendingDrives GUARDED_BY(m_pendingMutex);
    mutable Mutex m_filesMutex;
    std::map<std::string, OpenedFiles> m_openedFiles GUARDED_BY(m_filesMutex);
};
