// Batched deletions of the mounted volume: the file system hands over each deleted item and returns at
// once; when no deletion arrived for the wait interval (3 s), one run deletes the batch in the cloud,
// shallowest parents first, so a deleted tree costs one request for its top folder. Until the run deals
// with an item, the path-delete container makes it and everything below it look deleted.
//
// Each removal is recorded in the pending deletes journal before it answers, and forgotten once its run
// dealt with it: a daemon that ends first (killed, crashed) has its next start hide the removed items again
// and send their deletes (resumePendingDeletes), each only while the cloud still holds the entry that was
// removed.
//
// Lifetime: flush() sends what is still scheduled (the daemon's shutdown calls it before the web API
// goes); the destructor stops the timer and waits for a run in progress, dropping what was not flushed
// (its journal rows stay for the next start).
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/Models/FileSystemItem.h"
#include "FileSystem/ReadPath/Cache/InMemoryDownloadedFilesDataProvider.h"
#include "FileSystem/Volume/Deletes/DKOrvaneDeleteManagerDelegate.h"
#include "FileSystem/Volume/Deletes/PendingDeletesJournal.h"
#include "FileSystem/Metadata/DKHierarchyPathDeleteContainer.h"
#include "FileSystem/Metadata/DKSubscribedPaths.h"
#include "FileSystem/Metadata/Providers/StorageWebAPI.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchTimer.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. m_mutex guards the pending batch, the timer and the paths being sent, and is
// never held while a run works, calls the cloud, the journal, a delegate or the event bus. The timer's
// runs execute one at a time on the run queue "com.orvane.orvanedrivefs.deletemanager"; the removals below
// a moving folder run on "com.orvane.orvanedrivefs.deletemanager.folders", beside them.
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
        // Where removals are kept until dealt with; none: they live only in memory.
        std::shared_ptr<PendingDeletesJournal> pendingDeletes = nullptr;
    };

    explicit DKOrvaneDeleteManager(Collaborators collaborators,
                                   std::chrono::milliseconds waitInterval = kDeleteWaitInterval);
    ~DKOrvaneDeleteManager();
    DKOrvaneDeleteManager(const DKOrvaneDeleteManager&) = delete;
    DKOrvaneDeleteManager& operator=(const DKOrvaneDeleteManager&) = delete;

    // Records the item in the journal, queues it for the next run and restarts the wait. Returns once the
    // record is written; a record the journal refused (ENOSPC for a full disk) is answered, and nothing is
    // queued: a removal that answered success outlives the daemon.
    Status scheduleDeleteFileSystemItem(const FileSystemItem& item);
    // At the start, before the drive answers: the removals an earlier daemon recorded and did not send are
    // hidden again and queued for the next run, which deletes each only while the cloud's entry under its
    // name is the one removed (a name taken again, in the cloud or locally, keeps the new item).
    void resumePendingDeletes();
    // Deletes the item in the cloud now, on the calling thread; true when it is gone (404 counts).
    bool deleteFileSystemItem(const FileSystemItem& item);
    // Sends everything scheduled now, on the run queue after any run in progress; returns when done.
    void flush();
    // Sends the removals scheduled at or below `folder` (letter case ignored) now and waits for them, as
    // for a run in progress that holds some of them, at most `within` (what is left of a file-system call's
    // one deadline); removals elsewhere keep their wait and are not waited for. False when the folder's
    // removals were not all dealt with in time: some may still be under way (they go on by themselves).
    bool sendScheduledDeletes(const std::string& folder, std::chrono::duration<double> within);
    void updateFinderAtPath(const std::string& path);

    // The description shown for a refused deletion, from the response body.
    static std::string getErrorStringFromResponse(const std::optional<nlohmann::json>& responseObject);

private:
    struct Scheduled {
        Item item;
        double removedAt = 0;  // seconds since 1970: the date that keeps the item hidden
        std::optional<std::int64_t> journalId;
        bool ofEarlierRun = false;  // recorded by an earlier daemon: compared with the cloud before it is sent
    };
    struct FolderEntry {
        std::vector<Scheduled> folders;
        std::vector<Scheduled> files;
    };
    using Batch = std::map<std::string, FolderEntry>;
    // What the cloud holds under the name of a removal of an earlier run.
    enum class CloudEntry { removed, other, gone, unknown };

    void addLocked(Scheduled scheduled) REQUIRES(m_mutex);
    // Starts a new wait; returns the previous timer, which the caller cancels after unlocking.
    DispatchTimerPtr throttleDeleteTimerLocked() REQUIRES(m_mutex);
    // Takes the whole batch for the run queue; its paths count as being sent (m_sending) until its run ends.
    Batch takeBatchForRun();
    // Runs a taken batch, then releases its paths from m_sending and requeues what it kept.
    void run(Batch batch);
    // Answers the items the run keeps for a later one (the cloud could not be asked about them).
    std::vector<Scheduled> performDelete(Batch batch);
    void requeue(std::vector<Scheduled> kept);
    CloudEntry cloudEntryOf(const FileSystemItem& item);
    void forget(const Scheduled& scheduled);
    void removeCachedCopy(const FileSystemItem& item);
    void fireDeleteEvent(const Item& item);

    // Set once in the constructor.
    const Collaborators m_collaborators;
    const std::chrono::milliseconds m_waitInterval;
    const DispatchQueuePtr m_runQueue;
    const DispatchQueuePtr m_timerQueue;  // timer firings only take the batch and hand it to m_runQueue
    const DispatchQueuePtr m_folderQueue;  // the removals below moving folders, each sent on its own

    Mutex m_mutex;
    std::condition_variable_any m_runEnded;  // signalled when a run ends
    // Guarded by m_mutex.
    Batch m_folderWiseDeleteDict GUARDED_BY(m_mutex);
    DispatchTimerPtr m_deleteTimer GUARDED_BY(m_mutex);
    // The paths of batches taken for a run whose run has not ended.
    std::multiset<std::string> m_sending GUARDED_BY(m_mutex);
    bool m_ending GUARDED_BY(m_mutex) = false;  // the destructor runs
};
