// The daemon's entry point for cloud change events: it takes the folder-observation signals that arrive
// as look-ups of special names in the mounted volume, keeps the event watcher observing the folders the
// user has open, collects the event ids of the event socket, fetches the events in batches, drops the
// changes this client made, and clears the listing cache and redraws each affected open folder.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/Cache/DKCacheTimeBasedExpirationPolicy.h"
#include "Common/Cache/DKPathsBasedCache.h"
#include "Common/Collections/OVCaseInsensitiveSet.h"
#include "FileSystem/Events/FileSystemREDEvent.h"
#include "FileSystem/Events/OVEventWatcher.h"
#include "FileSystem/Events/RedEvent.h"
#include "FileSystem/Metadata/DKPathDeleteContainerProtocol.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. Signals arrive on file-system threads, messages on the socket's callback
// queue, batches on the worker thread, filters on the Finder updater's queue. m_pendingMutex guards
// pendingRefreshes; the path cache and the watcher lock themselves.
class FileSystemREDEventManager : public std::enable_shared_from_this<FileSystemREDEventManager> {
public:
    static constexpr const char* kStartObservingPrefix = "#start-observing-";
    static constexpr const char* kEndObservingAllPrefix = "#end-observing-all-";
    static constexpr const char* kEndObservingPrefix = "#end-observing-";
    static constexpr const char* kReceiverName = "RedEvent";
    static constexpr std::chrono::milliseconds kRefreshAfterEvent{2000};     // merges refreshes of a folder
    static constexpr std::chrono::milliseconds kRefreshAfterEntering{500};
    static constexpr std::chrono::seconds kRefreshPathLifetime{5};           // a folder listed this recently

    struct Dependencies {
        // Drops the cached listings and ETags at and below a folder (the listing data provider's).
        std::function<void(const std::string& path)> clearCacheForPath;
        REDEventServiceAPI* api = nullptr;                     // outlives the manager
        std::shared_ptr<FinderUpdater> finderUpdater;
        DKPathDeleteContainerProtocol* pathDeleteContainer = nullptr;    // optional; outlives the manager
        // The current account (token, workgroup, drive's user and device ids).
        std::function<REDAccount()> currentAccount;
        OVEventWatcher::Options watcherOptions;                // account and current account are filled in
        FileSystemREDEvent::Timing batchTiming;
        std::chrono::milliseconds refreshAfterEvent = kRefreshAfterEvent;
        std::chrono::milliseconds refreshAfterEntering = kRefreshAfterEntering;
        DKCacheTimeBasedExpirationPolicy<std::string>::Now now;  // the path cache's clock (tests)
    };

    static std::shared_ptr<FileSystemREDEventManager> create(Dependencies dependencies);
    ~FileSystemREDEventManager();

    // True when the path's last component is an observation signal, which was acted on.
    bool handleREDEvent(const std::string& path);
    void startObservingPath(const std::string& path);
    void stopObservingPath(const std::string& path);
    void stopObservingAllPaths(const std::string& path);
    // The file system listed the folder.
    void willRefreshDirectoryAtPath(const std::string& path);

    // One batch: fetches the events of the ids (smallest to largest) and applies them; false when the
    // events request failed.
    bool refreshFileSystemForEvents(const std::set<std::int64_t>& eventIds);
    void refreshFileSystemForREDEvents(const nlohmann::json& events);
    void refreshFinderAfterRedEvent(const std::string& folder);

    OVEventWatcher& eventWatcher() { return *m_eventWatcher; }
    FileSystemREDEvent& redEvent() { return *m_redEvent; }
    // Ends the batches, the socket and the pending refreshes (shutdown): once it returns the manager calls
    // none of its dependencies any more.
    void stop();

private:
    explicit FileSystemREDEventManager(Dependencies dependencies);

    // Set once in create().
    Dependencies m_dependencies;
    std::shared_ptr<OrvaneFileSystemOpenFolderHandler> m_fileSystemOpenFolderHandler;
    std::shared_ptr<OVEventWatcher> m_eventWatcher;
    std::shared_ptr<FileSystemREDEvent> m_redEvent;
    DKPathsBasedCache<std::string> m_refreshPathCache;

    // Held shared while a refresh filter calls out; stop() takes it exclusively.
    SharedMutex m_gate;
    bool m_stopped GUARDED_BY(m_gate) = false;

    Mutex m_pendingMutex;
    // Guarded by m_pendingMutex.
    OVCaseInsensitiveSet m_pendingRefreshes GUARDED_BY(m_pendingMutex);
};
