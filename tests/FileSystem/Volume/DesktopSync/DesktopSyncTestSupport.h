// A drive's three local folders in a temporary folder, the real subscribed-paths provider, delete container,
// register of opens and synchronization times, and small in-memory stand-ins for the locking glue, the
// listing provider and the event manager, with the alerts, notifications and cloud renames recorded.
#pragma once

#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Logger/DKLogger.h"
#include "Common/Unicode/Unicode.h"
#include "FileSystem/Volume/DesktopSync/DKDesktopSyncVFS.h"
#include "FileSystem/Volume/DesktopSync/DesktopSyncFileSystemFactory.h"
#include "FileSystem/Volume/VFS/DKPosixPermissionsProviderFactory.h"
#include "tests/support/RecordingLogBackend.h"

namespace desktopsynctest {

// Lock state per path (lower-cased), answered at once; requests recorded. Completions run inline.
class FakeLockingGlue final : public DKDesktopSyncLockingGlue {
public:
    // Holds the owner set through setOtherOwner, or nothing if none was set; the fallback argument
    // plays no part. The owner is copied out while the mutex is held, so the answer stays valid if
    // another thread replaces it.
    std::optional<OVFileLockOwner> remoteFileLockOwner(const std::string& path, MissingLockFallback) override
    {
        std::lock_guard lock(m_mutex);
        auto found = m_otherOwners.find(key(path));
        return found == m_otherOwners.end() ? std::nullopt : std::optional(found->second);
    }
    // Takes no lock of its own: remoteFileLockOwner acquires m_mutex, and std::mutex is not
    // recursive, so locking here as well would block the thread on itself.
    bool isFileLockedByOtherUser(const std::string& path, MissingLockFallback fallback, CacheValidation) override
    {
        return remoteFileLockOwner(path, fallback).has_value();
    }
    bool isFileLockedByCurrentUser(const std::string& path, MissingLockFallback) override
    {
        std::lock_guard lock(m_mutex);
        return m_mine.contains(key(path));
    }
    bool isFileCollaborationActive(const std::string& path, MissingLockFallback) override
    {
        std::lock_guard lock(m_mutex);
        return m_coEdited.contains(key(path));
    }
    // Scheduled states change through their setters alone; lockFile and unlockFile complete at
    // once and leave them untouched.
    bool isFileLockScheduled(const std::string& path) override
    {
        std::lock_guard lock(m_mutex);
        return m_lockScheduled.contains(key(path));
    }
    bool isFileUnlockScheduled(const std::string& path) override
    {
        std::lock_guard lock(m_mutex);
        return m_unlockScheduled.contains(key(path));
    }
    void lockFile(const std::string& path, OVLockingGateway::ExpirationHandler expiration,
                  OVLockingGateway::LockCompletion completion) override
    {
        // Carries the outcome out of the locked block, so that the completion runs with m_mutex
        // free. A completion that calls back into this object would otherwise deadlock.
        std::optional<OVFileLockOwner> refusedBy;
        {
            std::lock_guard lock(m_mutex);
            // Recorded before the outcome is known and in the caller's spelling, so refused
            // attempts show up too and a test compares the path exactly as it was passed.
            m_requests.push_back("lock " + path);
            m_expirations[key(path)] = expiration;
            // Another user's lock wins: the path is then not added to m_mine. The expiration
            // handler above is kept in either case.
            if (auto found = m_otherOwners.find(key(path)); found != m_otherOwners.end())
                refusedBy = found->second;
            else
                m_mine.insert(key(path));
        }
        if (refusedBy)
            completion(false, refusedBy, Error{"locking", 423, "locked by another user"});
        else
            completion(true, std::nullopt, std::nullopt);
    }
    // Succeeds even for a path that was not locked. Another user's ownership and the stored
    // expiration handler both remain, so expire() still reaches the handler after an unlock.
    void unlockFile(const std::string& path, OVLockingGateway::UnlockCompletion completion) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back("unlock " + path);
            m_mine.erase(key(path));
        }
        completion(true, std::nullopt);
    }

    // Does not look at m_mine, so a path can be held by both sides at once unless the test clears
    // one with setMine.
    void setOtherOwner(const std::string& path, OVFileLockOwner owner)
    {
        std::lock_guard lock(m_mutex);
        m_otherOwners[key(path)] = std::move(owner);
    }
    void setCoEdited(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        m_coEdited.insert(key(path));
    }
    void setMine(const std::string& path, bool mine)
    {
        std::lock_guard lock(m_mutex);
        // insert and erase return different types; casting both to void gives the two branches of
        // the conditional a common type.
        mine ? (void)m_mine.insert(key(path)) : (void)m_mine.erase(key(path));
    }
    void setLockScheduled(const std::string& path, bool value)
    {
        std::lock_guard lock(m_mutex);
        value ? (void)m_lockScheduled.insert(key(path)) : (void)m_lockScheduled.erase(key(path));
    }
    void setUnlockScheduled(const std::string& path, bool value)
    {
        std::lock_guard lock(m_mutex);
        value ? (void)m_unlockScheduled.insert(key(path)) : (void)m_unlockScheduled.erase(key(path));
    }
    // Plays the expiry of a lock by calling the handler last passed to lockFile for this path. It
    // does not remove the path from m_mine; a test that needs the lock gone calls setMine(path,
    // false) as well.
    void expire(const std::string& path)
    {
        OVLockingGateway::ExpirationHandler handler;
        {
            std::lock_guard lock(m_mutex);
            // A path that was never locked gets an empty handler inserted here, which the check
            // below skips. The handler is copied so it can run without the mutex and may call back
            // into the glue.
            handler = m_expirations[key(path)];
        }
        if (handler)
            handler(path);
    }
    // Hands over the requests and leaves the list empty, so each call returns just what arrived
    // since the previous one. Tests call it once to drop earlier requests before the step they
    // check, or poll it until a late unlock appears.
    std::vector<std::string> takeRequests()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_requests, {});
    }

private:
    // Every lookup and change of state goes through this, so "/Shared/Offline/Held.docx" and
    // "/shared/offline/held.docx" share one entry.
    static std::string key(const std::string& path) { return Unicode::lowercased(path); }

    // Guards all containers below, since on a mount the requests arrive on other threads than the
    // test's own.
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::map<std::string, OVFileLockOwner> m_otherOwners;
    std::set<std::string> m_mine;
    std::set<std::string> m_coEdited;
    std::set<std::string> m_lockScheduled;
    std::set<std::string> m_unlockScheduled;
    std::map<std::string, OVLockingGateway::ExpirationHandler> m_expirations;
};

// Plain switches without a mutex: change them while no other thread is using the file system. The
// same object goes to the factory-built file system and to the one over the fake glue, so a change
// affects both.
struct FakeLockingSettings final : DKDesktopSyncLockingSettings {
    bool isLockingEnabledForPath(const std::string&) override { return userEnables; }
    bool isOfflineLockingDisabled() override { return offlineLockingDisabled; }
    bool userEnables = true;
    bool offlineLockingDisabled = false;
};

struct RecordingNotifications final : DKLockingNotificationSending {
    void sendLockExpired(const std::string& path) override
    {
        std::lock_guard lock(mutex);
        sent.push_back("expired " + path);
    }
    void sendFileAlreadyLocked(const std::string& path, const OVFileLockOwner& owner) override
    {
        std::lock_guard lock(mutex);
        // Of the owner just the first name is kept, giving for example "already locked
        // /Shared/Offline/a.docx by Ann".
        sent.push_back("already locked " + path + " by " + owner.firstName);
    }
    std::mutex mutex;
    std::vector<std::string> sent;
};

struct FakePolicies final : DKApplicationPoliciesProtocol {
    bool isApplicationRejectedToLock(const std::optional<DKApplicationInformation>& application) override
    {
        // An unknown application is not rejected. The slash is part of the match: "/opt/rejected"
        // is refused a lock, while "/opt/not-rejected" and the default "/usr/bin/writer" are not.
        return application && application->applicationPath.ends_with("/rejected");
    }
    bool shouldApplicationShowReadOnlyWindow(const std::optional<DKApplicationInformation>&) override { return true; }
};

// Gives the same answer for every process ID, so a test picks the calling application by assigning
// the field, under the mutex if calls may be running. An empty value stands for a process that
// cannot be identified.
struct FixedApplication final : DKApplicationProviderProtocol {
    std::optional<DKApplicationInformation> applicationInformationForPID(pid_t) override
    {
        std::lock_guard lock(mutex);
        return application;
    }
    std::mutex mutex;
    std::optional<DKApplicationInformation> application = DKApplicationInformation{"/usr/bin/writer", std::nullopt};
};

struct FakeListing final : DKDesktopSyncListingProviding {
    std::vector<std::string> uploadPathsForPath(const std::string&) override { return {}; }
    void removeUploadForPath(const std::string&) override {}
    std::vector<std::string> excludedContentsOfDirectoryAtPath(const std::string& path) override
    {
        // Matches the path exactly, including case, unlike the locking glue. A folder without an
        // entry has no excluded contents.
        auto found = excludedNames.find(path);
        return found == excludedNames.end() ? std::vector<std::string>{} : found->second;
    }
    std::map<std::string, std::vector<std::string>> excludedNames;
};

struct RecordingEventManager final : DKDesktopSyncEventManaging {
    void stopObservingAllPaths(const std::string& path) override
    {
        std::lock_guard lock(mutex);
        stopped.push_back(path);
    }
    bool handleREDEvent(const std::string&) override { return false; }
    std::mutex mutex;
    std::vector<std::string> stopped;
};

// What the file system told the rest of the daemon.
struct Recorder {
    // Guards the lists and the error below; the fixture's lock alert callback takes it too when it
    // adds to notifications.
    std::mutex mutex;
    std::vector<DKDesktopSyncAlert> alerts;
    std::vector<std::string> notifications;
    std::vector<std::string> cloudRenames;
    std::vector<std::string> analytics;
    // While set, each cloud rename fails with this error but is still recorded in cloudRenames.
    std::optional<Error> cloudRenameError;

    // Returns the kinds in the order the alerts arrived, repeats included, so comparing with a
    // full vector also proves that no further alert was raised.
    std::vector<DKDesktopSyncAlert::Kind> alertKinds()
    {
        std::lock_guard lock(mutex);
        std::vector<DKDesktopSyncAlert::Kind> kinds;
        for (const auto& alert : alerts)
            kinds.push_back(alert.kind);
        return kinds;
    }
    // The callbacks capture this recorder by pointer, so it must outlive every file system built
    // with them. Repeated calls give separate sets of callbacks that write to the same lists.
    DKDesktopSyncCalls calls()
    {
        DKDesktopSyncCalls calls;
        calls.presentAlert = [this](const DKDesktopSyncAlert& alert) {
            std::lock_guard lock(mutex);
            alerts.push_back(alert);
        };
        // The return type is spelled out because the two return statements, an unexpected value
        // and an empty initializer, would not let the compiler deduce one.
        calls.renameItemInCloud = [this](const std::string& source, const std::string& destination) -> Status {
            std::lock_guard lock(mutex);
            cloudRenames.push_back(source + " -> " + destination);
            if (cloudRenameError)
                return makeUnexpected(*cloudRenameError);
            return {};
        };
        // The error handler is left unnamed and is not called, so opening a file never reports a
        // failure here; the same holds for closing.
        calls.fileOpened = [this](const std::string& path, const std::string& driveId, std::int64_t type,
                                  const std::string& app, std::function<void(const Error&)>) {
            std::lock_guard lock(mutex);
            notifications.push_back("opened " + path + " " + driveId + " " + std::to_string(type) + " " + app);
        };
        calls.fileClosed = [this](const std::string& path, const std::string& driveId, std::int64_t type,
                                  const std::string& app, std::function<void(const Error&)>) {
            std::lock_guard lock(mutex);
            notifications.push_back("closed " + path + " " + driveId + " " + std::to_string(type) + " " + app);
        };
        calls.fireRenamingExcludedPathEvent = [this](const std::string& drive, const std::string& source,
                                                     const std::string& destination) {
            std::lock_guard lock(mutex);
            analytics.push_back(drive + " " + source + " -> " + destination);
        };
        return calls;
    }
};

inline void writeFile(const std::filesystem::path& path, const std::string& contents)
{
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before any caller reads it. Existing contents are replaced.
    std::ofstream(path, std::ios::binary) << contents;
}

// A missing file reads as an empty string, so comparing with non-empty text also shows that the
// file exists, whereas comparing with "" does not.
inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The drive "/" with the offline folder /Shared/Offline (its subfolder Old excluded), and every part real or
// recorded. Subclasses decide how the file system is reached (directly or through a mount).
class DesktopSyncFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-desktopsync-XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer itself, so the final name can be taken
        // from pattern only after this call. A failed assertion leaves just this function; a
        // subclass's SetUp carries on unless it checks HasFatalFailure().
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        dir = pattern;
        syncRoot = dir / ".Sync";
        cacheRoot = dir / ".Cache";
        unwantedRoot = dir / ".Unwanted";
        for (const auto& folder : {syncRoot, cacheRoot, unwantedRoot})
            std::filesystem::create_directories(folder);
        // Each shared folder exists on one side only, Offline in the sync folder and Cloud in the
        // cache, so a listing reveals which side answered.
        std::filesystem::create_directories(syncRoot / "Shared/Offline");
        std::filesystem::create_directories(cacheRoot / "Shared/Cloud");

        // The provider and the two objects after it must exist before parts() runs, because
        // parts() copies the pointers as they are at that moment.
        provider = DKSubscribedPathsProvider::create(nullptr, std::nullopt);
        provider->updateOfflineSubscribedPaths({"/Shared/Offline"}, {"/Shared/Offline/Old"});
        deleteContainer = std::make_shared<DKHierarchyPathDeleteContainer>();
        settings = std::make_shared<FakeLockingSettings>();
        built = makeDesktopSyncFileSystem(parts());
        // Sets vfs, the file system the tests use; the one in built stays alive beside it until
        // TearDown.
        useFakeLocking();
    }
    void TearDown() override
    {
        // The file systems are released before their folders are deleted. The error_code overload
        // keeps a failed clean-up from throwing.
        vfs.reset();
        built = {};
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }

    // Some parts are shared between calls (provider, settings, event manager, delete container),
    // while the alerts manager, policies and synchronization times are new each time. A subclass
    // may change the result before handing it to the factory, as the analytics test does with one
    // callback.
    DesktopSyncMountParts parts()
    {
        DesktopSyncMountParts parts;
        parts.desktopSyncRoot = syncRoot;
        parts.commonCacheRoot = cacheRoot;
        parts.unwantedRoot = unwantedRoot;
        parts.driveUUID = "drive-1";
        parts.subscribedPathsProvider = provider;
        parts.lockingOnSyncFolders = true;
        parts.lockingSettings = settings;
        parts.lockingNotificationSender = lockNotifications;
        parts.lockingAlertsManager = std::make_shared<DKLockingAlertsManager>(
            [this](const std::string& path, const std::optional<OVFileLockOwner>&, bool) {
                std::lock_guard lock(recorder.mutex);
                // Lock alerts share the list with the opened and closed messages and are told
                // apart by their prefix; the owner and the flag are dropped.
                recorder.notifications.push_back("lock alert " + path);
            });
        // Asks the fixture whenever it is called, so setOnline takes effect without building the
        // file system again.
        parts.connectionStatus = [this] { return status(); };
        parts.redEventManager = eventManager;
        parts.pathDeleteContainer = deleteContainer;
        parts.applicationProvider = application;
        parts.applicationPolicies = std::make_shared<FakePolicies>();
        parts.fileSynchronizationTimeProvider = std::make_shared<DKFileSynchronizationTimeProvider>();
        parts.calls = recorder.calls();
        return parts;
    }
    // The VFS built again over the fake locking glue (the factory takes the daemon's real gateway).
    void useFakeLocking()
    {
        // Taken once and reused below, so that the locking and the VFS get the same policies
        // object rather than one from each call.
        auto p = parts();
        // One register serves both the locking and the VFS. With two, opens counted by one would
        // be invisible to the other and to tests that read the openFiles member.
        auto openFiles = std::make_shared<DKDesktopSyncOpenFiles>();
        auto locking = std::make_shared<DKDesktopSyncVFSLocking>(glue, true, lockNotifications, p.connectionStatus,
                                                                 settings, openFiles, p.applicationPolicies);
        auto listing = std::make_shared<FakeListing>();
        // Copies the map, so a test that fills excludedNames after SetUp must call
        // useFakeLocking() again. That replaces vfs, but a mount already given the earlier one
        // keeps using it.
        listing->excludedNames = excludedNames;
        // Designated initializers must follow the order in which the members are declared, so a
        // new part has to go in its declared place.
        vfs = DKDesktopSyncVFS::create({
            .desktopSyncRoot = syncRoot,
            .commonCacheRoot = cacheRoot,
            .unwantedRoot = unwantedRoot,
            .driveUUID = "drive-1",
            .subscribedPathsProvider = provider,
            .fileSystemUnwantedItemValidator = std::make_shared<DKFilesystemUnwantedItemValidator>(),
            .desktopSyncVFSLocking = locking,
            .listingDataProvider = listing,
            .posixPermissionsProvider = DKPosixPermissionsProviderFactory::providerWithDesktopSyncVFSLocking(locking),
            .redEventManager = eventManager,
            .pathDeleteContainer = deleteContainer,
            .connectionMonitor = p.connectionStatus,
            .applicationProvider = application,
            .fileHandleProvider = openFiles,
            .fileSynchronizationTimeProvider = p.fileSynchronizationTimeProvider,
            .lockingAlertsManager = p.lockingAlertsManager,
            .applicationPolicies = p.applicationPolicies,
            .calls = recorder.calls(),
            .currentProcess = [] { return ::getpid(); },
        });
        lockingOnly = locking;
        // The local variable hides the member of the same name, hence the explicit this.
        this->openFiles = openFiles;
    }
    DaemonConnectionStatus status()
    {
        std::lock_guard lock(statusMutex);
        return connection;
    }
    void setOnline(bool online)
    {
        std::lock_guard lock(statusMutex);
        // Both fields change under one lock, so status() never returns a connected state paired
        // with a disabled interface midway through the switch.
        connection.connectionState = online ? ConnectionState::connected : ConnectionState::disconnected;
        connection.interfaceEnabled = online;
    }

    std::filesystem::path dir, syncRoot, cacheRoot, unwantedRoot;
    std::shared_ptr<DKSubscribedPathsProvider> provider;
    std::shared_ptr<DKHierarchyPathDeleteContainer> deleteContainer;
    std::shared_ptr<FakeLockingSettings> settings;
    std::shared_ptr<FakeLockingGlue> glue = std::make_shared<FakeLockingGlue>();
    std::shared_ptr<RecordingNotifications> lockNotifications = std::make_shared<RecordingNotifications>();
    std::shared_ptr<RecordingEventManager> eventManager = std::make_shared<RecordingEventManager>();
    std::shared_ptr<FixedApplication> application = std::make_shared<FixedApplication>();
    std::map<std::string, std::vector<std::string>> excludedNames;
    // Declared, like statusMutex and connection, ahead of the file systems. Members are destroyed
    // in reverse order, so the callbacks' targets outlive the objects that hold the callbacks.
    Recorder recorder;
    std::mutex statusMutex;
    DaemonConnectionStatus connection;
    DesktopSyncFileSystem built;
    std::shared_ptr<DKDesktopSyncVFS> vfs;
    // Gives tests direct access to the locking behind vfs. TearDown does not reset it, so it lives
    // until the fixture itself is destroyed.
    std::shared_ptr<DKDesktopSyncVFSLocking> lockingOnly;
    std::shared_ptr<DKDesktopSyncOpenFiles> openFiles;
};

}  // namespace desktopsynctest
