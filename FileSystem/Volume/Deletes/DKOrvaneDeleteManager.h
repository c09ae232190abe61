// Batched deletions of the mounted volume: the file system hands over each deleted item and returns at
// once; when no deletion arrived for the wait interval (3 s), one run deletes the batch in the cloud,
// shallowest parents first, so a deleted tree costs one request for its top folder. Until the run deals
// with an item, the path-delete container makes it and everything below it look deleted.
//
// Lifetime: flush() sends what is still scheduled (the daemon's shutdown calls it before the web API
// goes); the destructor stops the timer and waits for a run in progress, dropping what was not flushed.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/Models/FileSystemItem.h"
#include "FileSystem/ReadPath/Cache/InMemoryDownloadedFilesDataProvider.h"
#include "FileSystem/Volume/Deletes/DKOrvaneDeleteManagerDelegate.h"
#include "FileSystem/Metadata/DKHierarchyPathDeleteContainer.h"
#include "FileSystem/Metadata/DKSubscribedPaths.h"
#include "FileSystem/Metadata/Providers/StorageWebAPI.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchTimer.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. m_mutex guards the pending batch and the timer and is never held while a run
// works, calls the cloud, a delegate or the event bus. Runs execute one at a time on the run queue
// "com.orvane.orvanedrivefs.deletemanager".
class DKOrvaneDeleteManager {
public:
    using Item = std::shared_ptr<const FileSystemItem>;
    // Makes the event fired for every item deleted in the cloud (the listing caches drop the item).
    using DeleteEventFactory = std::function<std::shared_ptr<const OVEvent>(const Item& item)>;

    static constexpr auto kDeleteWaitInterval = std::chrono::milliseconds(3000);  // a burst becomes one run

    struct Collaborators {
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
        DeleteEventFactory deleteEventFactory;
        std::filesystem::path cachePath;  // the drive's ".Cache": an item's copy is this joined with its path
        std::shared_ptr<StorageWebAPI> webAPI;
        std::shared_ptr<DKHierarchyPathDeleteContainer> pathDeleteContainer;
        std::shared_ptr<InMemoryDownloadedFilesDataProvider> downloadedFilesDataProvider;
        std::shared_ptr<DKSubscribedPaths> subscribedPaths;
        std::shared_ptr<DKOrvaneDeleteManagerDelegate> delegate;
    };

    explicit DKOrvaneDeleteManager(Collaborators collaborators,
                                   std::chrono::milliseconds waitInterval = kDeleteWaitInterval);
    ~DKOrvaneDeleteManager();
    DKOrvaneDeleteManager(const DKOrvaneDeleteManager&) = delete;
    DKOrvaneDeleteManager& operator=(const DKOrvaneDeleteManager&) = delete;

    // Queues the item for the next run and restarts the wait. Returns at once.
    void scheduleDeleteFileSystemItem(const FileSystemItem& item);
    // Deletes the item in the cloud now, on the calling thread; true when it is gone (404 counts).
    bool deleteFileSystemItem(const FileSystemItem& item);
    // Sends everything scheduled now, on the run queue after any run in progress; returns when done.
    void flush();
    void updateFinderAtPath(const std::string& path);

    // The description shown for a refused deletion, from the response body.
    static std::string getErrorStringFromResponse(const std::optional<nlohmann::json>& responseObject);

private:
    struct FolderEntry {
        std::vector<Item> folders;
        std::vector<Item> files;
    };
    using Batch = std::map<std::string, FolderEntry>;

    // Starts a new wait; returns the previous timer, which the caller cancels after unlocking.
    DispatchTimerPtr throttleDeleteTimerLocked() REQUIRES(m_mutex);
    Batch takeBatch();
    void performDelete(Batch batch);
    void removeCachedCopy(const FileSystemItem& item);
    void fireDeleteEvent(const Item& item);

    // Set once in the constructor.
    const Collaborators m_collaborators;
    const std::chrono::milliseconds m_waitInterval;
    const DispatchQueuePtr m_runQueue;
    const DispatchQueuePtr m_timerQueue;  // timer firings only take the batch and hand it to m_runQueue

    Mutex m_mutex;
    // Guarded by m_mutex.
    Batch m_folderWiseDeleteDict GUARDED_BY(m_mutex);
    DispatchTimerPtr m_deleteTimer GUARDED_BY(m_mutex);
};
