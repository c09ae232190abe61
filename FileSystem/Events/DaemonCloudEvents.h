// The cloud events of one mounted drive, as the mount code sees them: built from the storage web API, the
// listing cache, the pending-deletion records and the drive's account, it owns the Finder updater, the
// event manager (with its watcher and socket) and the events calls, and hands the volume link and the
// observation signals through.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileSystem/Events/CloudEventsWebAPI.h"
#include "FileSystem/Events/FileSystemREDEventManager.h"
#include "FileSystem/Events/FinderUpdater.h"
#include "Platform/Dispatch/Mutex.h"

class GMUserFileSystem;

// Thread-safe: all methods. Built and started on the mounting thread; stop() before the storage web API,
// the listing provider or the deletion records go.
class DaemonCloudEvents {
public:
    struct Dependencies {
        CFSWebAPI* webAPI = nullptr;                            // outlives this object
        // Drops the cached listings and ETags at and below a folder (DKListingDataProvider::clearCacheForPath).
        std::function<void(const std::string& path)> clearCacheForPath;
        DKPathDeleteContainerProtocol* pathDeleteContainer = nullptr;     // optional; outlives this object
        std::string cloudStartPath;                             // the drive's start path ("" for none)
        std::function<REDAccount()> currentAccount;             // read at start and after a refused token
        std::string userAgent;                                  // "User-Agent" of the socket's handshake
        // Internet and cloud reachable, read at start (none: online); later changes come through
        // connectivityChanged().
        std::function<bool()> isOnline;
        // Tests: another events API, plain "ws" sockets, a trust anchor, shorter periods.
        REDEventServiceAPI* eventServiceAPI = nullptr;
        REDSocketProvider::Options socketOptions;
        OVEventWatcher::ReconnectPolicy reconnect;
        FileSystemREDEvent::Timing batchTiming;
        std::chrono::milliseconds finderRefreshDelay = OVEventWatcher::kFinderRefreshDelay;
        std::chrono::milliseconds refreshAfterEvent = FileSystemREDEventManager::kRefreshAfterEvent;
    };

    explicit DaemonCloudEvents(Dependencies dependencies);
    ~DaemonCloudEvents();

    // Builds the manager. The socket opens when the first folder is observed.
    void start();
    // Ends the socket, the endpoint updates and the batches; clears the volume link.
    void stop();

    // The volume link for DKMountFileSystems::setUserFileSystem (none while unmounting).
    std::function<void(GMUserFileSystem*)> userFileSystemLink();
    // For DKAttributesDataProvider::Hooks::handleObservationCommand: true for an observation signal.
    bool handleObservationCommand(const std::string& path);
    // A folder was moved or removed in the volume: its events and those of every folder under it end.
    void stopObservingAllPaths(const std::string& path);
    // The file system listed the folder.
    void willRefreshDirectoryAtPath(const std::string& path);
    // The event bus's offline paths and the cloud configuration's event switch.
    void setSubscribedPaths(std::vector<std::string> subscribedPaths);
    void setRedEnabled(bool redEnabled);
    // A new token for the drive: the next subscription carries it.
    void accountChanged();
    // The connection monitor's report: internet and cloud both reachable, or not.
    void connectivityChanged(bool online);

    const std::shared_ptr<FinderUpdater>& finderUpdater() const { return m_finderUpdater; }
    // None before start() and after stop().
    std::shared_ptr<FileSystemREDEventManager> manager() const;

private:
    // Set once in the constructor.
    Dependencies m_dependencies;
    std::unique_ptr<CloudEventsWebAPI> m_webEvents;
    const std::shared_ptr<FinderUpdater> m_finderUpdater;

    mutable Mutex m_mutex;
    // Guarded by m_mutex.
    std::shared_ptr<FileSystemREDEventManager> m_manager GUARDED_BY(m_mutex);
};
