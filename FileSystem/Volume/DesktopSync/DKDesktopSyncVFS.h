// The virtual file system of a mounted drive that serves two kinds of paths from local files instead of
// the cloud: paths inside offline (desktop-sync) folders, whose files are the local copies in the drive's
// sync folder that the external sync engine keeps in step with the cloud, and unwanted items anywhere on
// the drive (temporary, lock and system files), which never reach the cloud and live in the drive's
// unwanted-items folder. Registered before the cloud file system, it decides which paths stay local.
//
// On the way it locks and unlocks files in the cloud for the applications that open them, registers every
// open, tells the application that a file was opened or closed, keeps the names of offline folders visible
// in every listing (also while the cloud cannot be reached), moves the local copies of offline and
// excluded folders along after moves, and shows alerts for refused operations. The operations live in
// three files: DKDesktopSyncVFS.cpp (files, folders, links), DKDesktopSyncVFSMoves.cpp (moves and the
// bookkeeping after them) and DKDesktopSyncVFSListings.cpp (listings, attributes, extended attributes,
// subscription changes).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "FileSystem/ReadPath/Cache/DKFileSynchronizationTimeProvider.h"
#include "FileSystem/ReadPath/Manager/OrvaneFSManager.h"
#include "FileSystem/Volume/DesktopSync/DKDesktopSyncCollaborators.h"
#include "FileSystem/Volume/DesktopSync/DKDesktopSyncOpenFiles.h"
#include "FileSystem/Volume/DesktopSync/DKDesktopSyncVFSLocking.h"
#include "FileSystem/Transfers/Locking/DKLockingAlertsManager.h"
#include "FileSystem/Metadata/DKHierarchyPathDeleteContainer.h"
#include "FileSystem/Metadata/DKSubscribedPathsProvider.h"
#include "FileSystem/Metadata/OVSubscriptionChangedProtocol.h"
#include "FileSystem/Transfers/DaemonConnectionStatus.h"
#include "FileSystem/Volume/VFS/DKDesktopSyncVFSFileUpdater.h"
#include "FileSystem/Volume/VFS/DKOrvaneVFSProtocol.h"
#include "FileSystem/Volume/VFS/DKPosixPermissionsProvider.h"
#include "FileSystem/Volume/VFS/DKVFSUserData.h"
#include "FileSystem/Volume/Validation/DKFilesystemUnwantedItemValidator.h"
#include "FileSystem/Volume/Validation/DKMoveItemHandler.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

class OVAnalytics;

// Thread-safe: all methods, called from the volume's request threads at once; no queue of its own.
// m_mutex (the item's lock) guards the computation of a claim after a cache miss, the subscription
// callbacks and the moves of local copies after a move, so a change of the offline lists never interleaves
// with either. m_claimsMutex guards the claim cache only and is taken inside m_mutex, never around a call
// out. Each open's state lives in its DKVFSUserData.
class DKDesktopSyncVFS : public DKOrvaneVFSProtocol,
                         public OVSubscriptionChangedProtocol,
                         public std::enable_shared_from_this<DKDesktopSyncVFS> {
public:
    using ConnectionStatusProvider = std::function<DaemonConnectionStatus()>;
    // The process behind the current file-system call (the host's context by default).
    using CurrentProcess = std::function<pid_t()>;

    // What the mount hands over. Required: the three roots, the subscribed-paths provider, the validator
    // and the locking; every other part may be null or empty (it is then not consulted).
    struct Collaborators {
        std::filesystem::path desktopSyncRoot;  // the drive's ".Sync" folder
        std::filesystem::path commonCacheRoot;  // the drive's ".Cache" folder, shared with the cloud side
        std::filesystem::path unwantedRoot;     // the drive's ".Unwanted" folder
        std::string driveUUID;
        std::shared_ptr<DKSubscribedPathsProvider> subscribedPathsProvider;
        std::shared_ptr<OVFileSystemUnwantedItemValidator> fileSystemUnwantedItemValidator;
        std::shared_ptr<DKDesktopSyncVFSLocking> desktopSyncVFSLocking;
        std::shared_ptr<DKDesktopSyncListingProviding> listingDataProvider;
        std::shared_ptr<DKPosixPermissionsProvider> posixPermissionsProvider;
        std::shared_ptr<DKDesktopSyncEventManaging> redEventManager;
        std::weak_ptr<DKHierarchyPathDeleteContainer> pathDeleteContainer;  // held weakly
        ConnectionStatusProvider connectionMonitor;                          // empty: always connected
        std::shared_ptr<DKApplicationProviderProtocol> applicationProvider;
        std::shared_ptr<DKDesktopSyncOpenFilesProtocol> fileHandleProvider;
        std::shared_ptr<DKFileSynchronizationTimeProvider> fileSynchronizationTimeProvider;
        std::shared_ptr<DKLockingAlertsManager> lockingAlertsManager;
        std::shared_ptr<DKApplicationPoliciesProtocol> applicationPolicies;
        DKDesktopSyncCalls calls;
        CurrentProcess currentProcess;
        // The request time-out and the stalled folders that bound a read's lock question (held weakly);
        // empty: a read waits for the locking engine's answer whatever it takes.
        std::weak_ptr<OrvaneFSManager> filesystemManager = {};
        // Whether the cloud holds an item at the path, as the drive's metadata records it (a folder never
        // listed is listed first): such an item is the cloud file system's whatever its name. Asked only
        // for paths the unwanted-item rules name outside the offline folders; empty: the cloud holds no
        // item under such a name.
        std::function<bool(const std::string& path)> isCloudItem = nullptr;
    };

    // The error codes of a listing that failed for want of a network: no internet connection, connection
    // lost, timed out, host not found, cannot connect to host.
    static constexpr int kOfflineFilterErrorCodes[] = {-1009, -1005, -1001, -1003, -1004};
    static constexpr int kPriority = 1;  // the cloud file system answers -1
    // The longest a read of a local copy waits for the locking engine to tell whether another user holds
    // the file's lock (a state it does not know asks the service); the question goes on in the background.
    static constexpr std::chrono::seconds kLockQuestionWait{5};

    // Builds the item and registers it as a delegate of the subscribed-paths provider.
    static std::shared_ptr<DKDesktopSyncVFS> create(Collaborators collaborators);

    // Path rules.
    bool isUnwantedItem(const std::string& path);
    bool isSubscribed(const std::string& path);
    // The local path of a drive path: the sync folder for a subscribed path, else the unwanted-items folder
    // for an unwanted one, else the cache folder; the whole drive path appended.
    std::filesystem::path pathWithRoot(const std::string& path);
    // No connection at all, or syncing off.
    bool isOffline();
    // The entry and group ids the sync engine stored on the local file ("com.orvane.metadata").
    struct OfflinePathMetadata {
        std::optional<std::string> entryId;
        std::optional<std::string> groupId;
    };
    std::optional<OfflinePathMetadata> offlinePathMetadata(const std::string& path);

    // DKOrvaneVFSProtocol.
    bool executableForPath(const std::string& path) override;
    bool executableForSource(const std::string& source, const std::string& destination) override;
    std::optional<Status> moveCachedItemAtPath(const std::string& source, const std::string& destination) override;
    std::optional<bool> isDirectoryAtPath(const std::string& path) override;
    std::optional<std::vector<std::string>> contentsOfDirectoryAtPathFilter(const std::vector<std::string>& contents,
                                                                            const std::string& path,
                                                                            std::optional<Error>& error) override;
    std::optional<Error> blockMoveItemAtPath(const std::string& source, const std::string& destination) override;
    std::optional<Status> removeDirectoryAtPathExtension(const std::string& path) override;

    Status moveItemAtPath(const std::string& source, const std::string& destination, FuseMoveOptions options) override;
    Status removeDirectoryAtPath(const std::string& path) override;
    Status removeItemAtPath(const std::string& path) override;
    Status createDirectoryAtPath(const std::string& path, const FuseSetAttributes& attributes) override;
    Expected<UserData> createFileAtPath(const std::string& path, const FuseSetAttributes& attributes, int flags) override;
    Status linkItemAtPath(const std::string& path, const std::string& otherPath) override;
    Status createSymbolicLinkAtPath(const std::string& path, const std::string& destinationPath) override;
    Expected<std::string> destinationOfSymbolicLinkAtPath(const std::string& path) override;
    Expected<UserData> openFileAtPath(const std::string& path, int mode) override;
    void releaseFileAtPath(const std::string& path, const UserData& userData) override;
    Expected<std::size_t> readFileAtPath(const std::string& path, const UserData& userData, char* buffer,
                                         std::size_t size, off_t offset) override;
    Expected<std::size_t> writeFileAtPath(const std::string& path, const UserData& userData, const char* buffer,
                                          std::size_t size, off_t offset) override;
    Expected<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path) override;
    Status setAttributes(const FuseSetAttributes& attributes, const std::string& path, const UserData& userData) override;
    Expected<FuseItemAttributes> attributesOfItemAtPath(const std::string& path, const UserData& userData) override;
    Expected<FuseVolumeAttributes> attributesOfFileSystemForPath(const std::string& path) override;
    Expected<std::vector<std::string>> extendedAttributesOfItemAtPath(const std::string& path) override;
    Expected<std::string> valueOfExtendedAttribute(const std::string& name, const std::string& path,
                                                   std::uint32_t position) override;
    Status setExtendedAttribute(const std::string& name, const std::string& path, const std::string& value,
                                std::uint32_t position, FuseXattrOptions options) override;
    Status removeExtendedAttribute(const std::string& name, const std::string& path) override;

    // OVSubscriptionChangedProtocol (under the item's lock).
    void subscribedPathsChangedFrom(const std::optional<Paths>& from, const Paths& to) override;
    void excludedPathsChangedFrom(const std::optional<Paths>& from, const Paths& to) override;
    void excludedPathChanged(const std::string& source, const std::string& target) override;

    // After any move on the drive: the analytics event of a rename that touches excluded paths.
    void reportMoveAtExcludedPath(const std::string& source, const std::string& destination);
    // The `calls.fireRenamingExcludedPathEvent` the mount fills in: builds the renaming-excluded-path event
    // (drive UUID, source, destination) and fires it through the analytics facade, which must outlive the
    // item.
    static decltype(DKDesktopSyncCalls::fireRenamingExcludedPathEvent) renamingExcludedPathEventFiring(
        OVAnalytics& analytics);

    const std::filesystem::path& desktopSyncRoot() const { return m_c.desktopSyncRoot; }
    const std::filesystem::path& unwantedRoot() const { return m_c.unwantedRoot; }
    const std::filesystem::path& commonCacheRoot() const { return m_c.commonCacheRoot; }
    // How many claims are cached (tests of the cache's emptying).
    std::size_t cachedClaimsCount() const;

private:
    explicit DKDesktopSyncVFS(Collaborators collaborators);

    const DKSubscribedPaths& subscribedPaths() const { return *m_c.subscribedPathsProvider->subscribedPaths(); }
    std::filesystem::path underRoot(const std::filesystem::path& root, const std::string& path) const;
    std::optional<DKApplicationInformation> applicationInformation();
    bool isRejectedToLock(const std::optional<DKApplicationInformation>& application);
    bool shouldShowReadOnlyWindow(const std::optional<DKApplicationInformation>& application);
    // The file's lock as a read of a locking application asks it: the state the engine has at once, else
    // the engine's answer, within the read's time for the service (see askLockingWithinStorageCall) and
    // kLockQuestionWait; none when it did not come in time, or the folder is marked stalled.
    std::optional<DKDesktopSyncLockState> lockStateForRead(const std::string& filePath);
    // Shows the alert (when wired) and answers the refusal error (POSIX domain, code -1).
    Error refuseWithAlert(DKDesktopSyncAlert alert);
    void unmarkPathDeleted(const std::string& path);
    bool isPathMarkedDeleted(const std::string& path);
    void logNoNetworkWarning(const char* callbackName, const std::string& path, const std::string& destination);
    void emptyClaimCacheLocked() REQUIRES(m_mutex);
    void moveLocalCopiesOfSubscribedRootsLocked(const std::string& source, const std::string& destination) REQUIRES(m_mutex);

    // Set once in the constructor.
    const Collaborators m_c;
    const std::unique_ptr<DKDesktopSyncVFSFileUpdater> m_desktopSyncVFSFileUpdater;
    const DKMoveOriginValidator m_moveOriginValidator;
    // Where the locking engine's answers for reads are waited for (see lockStateForRead).
    static constexpr unsigned kLockQueriesWidth = 8;
    const std::shared_ptr<DispatchQueue> m_lockQueries =
        DispatchQueue::createConcurrent("com.orvane.orvanedrivefs.desktopSync.lockQueries", kLockQueriesWidth);

    // The item's lock (see the class comment).
    mutable Mutex m_mutex;
    // Guarded by m_claimsMutex: path exactly as asked -> claimed. Only the answers the path alone decides
    // are kept (an offline path, a name the rules do not call unwanted): whether an unwanted name is a
    // program's local item or a cloud item changes with what the cloud holds, and is asked every time.
    mutable SharedMutex m_claimsMutex;
    std::unordered_map<std::string, bool> m_localExecutableCache GUARDED_BY(m_claimsMutex);
};
