// The parts the mounter assembles around the daemon's volume: the desktop-sync file system (offline
// folders) and the drive's cloud file system over the service. The metadata database
// ("OrvaneLocalBackup.db", migrated at open), the legacy database ("OrvaneDB.db"), the subscribed paths,
// the storage API over the backend dispatcher, the listing and attributes providers, the read path, the
// file-system manager, the batched deletes, the user's folder rights (permission data provider, which the
// cloud file system asks before creating, removing and moving items and for the modes it shows) and the
// upload and locking engines are built once, before the volume is mounted; the two virtual file systems
// at mount (makeFileSystems). All live until the process ends.
//
// The cloud events (event socket, event manager and Finder updater) are built with the listing provider
// and answer the folder-observation look-ups of both file systems; the Finder updater gets the volume at
// mount.
//
// Order of use: create() after the drive details arrived; the mounter then calls prepareForMount() and
// makeFileSystems(); startUploading runs once the mounted status was posted. After the volume is gone,
// shutdown() stops the engines in order: the cloud events (socket, endpoint updates, batches) while the
// storage web API still exists, the transfers, the pending deletes, the folder rights' background
// refreshes, then the legacy database.
// Destroying the object (after the mounter, which holds the file systems) closes the metadata database.
// The subscribed paths follow the offline events on the listeners dispatcher from create() on; the
// desktop-sync and cloud file systems are made at mount.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FileSystem/Events/REDAccount.h"
#include "FileSystem/Lifecycle/DriveCacheCleaner.h"
#include "FileSystem/Lifecycle/Mounter/OrvaneDriveMounterComponents.h"
#include "Platform/Error.h"

class DKCloudVFS;
class DKApplicationPolicies;
class DKListingDataProvider;
class MetadataStorage;
class DaemonConnectionMonitor;
class OrvaneDriveClient;
class OVBackendService;
class BackendDispatcher;
class OVListenersDispatcher;
class OVLockingGateway;
struct URLResponse;

// Owner: the daemon's shared state (DaemonState). prepareForMount and makeFileSystems run once each on
// the mounting thread; shutdown on the unmount thread; the rest is thread-safe.
class DaemonMountComponentsFactory : public OrvaneDriveMounterComponentsFactory {
public:
    struct Configuration {
        std::string driveName;
        std::string driveUUID;
        std::string userName;        // the account's user name (owner of new items, lock owner)
        std::string cloudStartPath;  // "/" when the drive starts at the cloud's root
        std::filesystem::path cacheFolder;        // ".Cache/<user>/<drive UUID>": mirrors cloud paths
        std::filesystem::path syncFolder;         // the drive's ".Sync": the local copies of offline folders
        std::filesystem::path unwantedFolder;     // the drive's ".Unwanted": items kept out of the cloud
        std::filesystem::path databaseFolder;     // the drive's database folder
        std::filesystem::path uploadCacheFolder;  // the upload engine's versions and chunks
        // The upload folder of the older layout, whose versions the engine still takes over; none: no such folder.
        std::optional<std::filesystem::path> deprecatedUploadCacheFolder;
        std::filesystem::path logsFolder;
        std::shared_ptr<BackendDispatcher> backendDispatcher;  // every request to the service
        std::shared_ptr<DaemonConnectionMonitor> connectionMonitor;
        std::shared_ptr<OrvaneDriveClient> client;              // may be null
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
        // Given the locking gateway, to put its lock token on the dispatcher's requests (the networking
        // bridge); empty: the transfers add it themselves.
        std::function<void(const std::shared_ptr<OVLockingGateway>& gateway)> lockingGatewayCreated;
        // Told of every folder listing served with 200 (the appliance-synced folders); may be empty.
        std::function<void(const std::string& path, const URLResponse& response)> listingAnswered;
        // The service rejected the access token (a 401 on listing, move, delete or create).
        std::function<void()> authenticationRejected;
        // How the user is told about failed uploads: a user notification and an alert shown by the
        // application (empty: logged only).
        std::function<void(const std::string& title, const std::string& body)> presentNotification;
        std::function<void(const std::string& messageText, const std::string& informativeText)> presentAlert;
        // The cloud events' view of the current account (token, workgroup, drive's user and device ids),
        // read again whenever the events need it; empty: the drive follows no cloud events.
        std::function<REDAccount()> currentAccount;
        // How long a file-system call waits for the service (listing, rights, move, create, delete) in
        // place of each request's own time-out; none: the requests' own.
        std::optional<std::chrono::duration<double>> fileSystemRequestTimeout;
        // What the drive allows each calling program (refused opens, locks, read-only warnings); none:
        // every program is treated alike.
        std::shared_ptr<DKApplicationPolicies> applicationPolicies;
        // Attaches the sampling profilers of downloads, locking and the metadata storage, whose reports go
        // to the drive's diagnostic logs folder (a developer's setting, off by default).
        bool profilingEnabled = false;
    };

    // Fails when a database cannot be opened or the cache folder cannot be made; nothing is left running.
    static Expected<std::unique_ptr<DaemonMountComponentsFactory>> create(Configuration configuration);
    ~DaemonMountComponentsFactory() override;

    DKMountPreparation prepareForMount(const OrvaneDriveMounterDrive& drive,
                                       const std::filesystem::path& mountPath) override;
    // The desktop-sync file system (offline folders, first) and the cloud file system (every other path,
    // behind the timing proxy when `profileCloudCalls`).
    DKMountFileSystems makeFileSystems(const OrvaneDriveMounterDrive& drive, bool profileCloudCalls) override;

    // The files that wait for upload, relative to the cache folder, with what the upload stores recorded
    // at shutdown() (copies written through opens that never ended, kept for the next start); none when
    // the upload engine cannot tell
    // (the cleaning then keeps what cacheToKeep() names, or the whole cache without it): without an
    // engine, and before it started (at the start after a killed daemon, uploads it left are known only
    // to its store, and their cache copies must stay).
    std::optional<std::vector<std::string>> filesToUpload() const;
    // What the cache cleaning before the mount keeps (DriveCacheCleaner::removeOrphans): the uploads the
    // engine's stores record and the stored file items; none when the upload stores cannot be read.
    std::optional<DriveCacheCleaner::Keep> cacheToKeep() const;
    // After the volume is gone: transfers shut down, pending deletes sent, the legacy database closed.
    // Idempotent.
    void shutdown();

    // The drive's token changed: the next subscription of the event socket carries the new one.
    void accountChanged();

    // The application's upload notifications (DaemonTransfers::uploadNotificationNames()): the daemon's
    // notification dispatcher hands each of them here. Ignored once shut down.
    void handleUploadNotification(const std::string& name, const nlohmann::json& params);

    // The drive's metadata storage and listing provider (the add-on commands); they live as long as this.
    MetadataStorage* metadataStorage() const;
    DKListingDataProvider* listingDataProvider() const;

private:
    struct Parts;
    explicit DaemonMountComponentsFactory(std::unique_ptr<Parts> parts);
    // The cloud events over the storage web API and the listing provider, following the connection
    // monitor and the offline paths on the event bus; none without an account source.
    static void buildCloudEvents(Parts& parts);

    // Set once in create().
    std::unique_ptr<Parts> m_parts;
};
