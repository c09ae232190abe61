// Sends the lock operations of one file one after another: one queue of tasks per path (any letter case),
// whose head runs through the requester; its outcome updates the lock storage, then the path's next task
// starts. Lock and unlock pass the debouncer first; renewals are enqueued directly.
//
// Each path queue marks whether its head is in flight (its request sent and not yet answered), so that a
// pause and resume never starts the same head twice and an opposite task never replaces a head whose
// request is still outstanding: either would let one answer finish two tasks and lose the next one.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Common/Collections/CaseInsensitiveDictionary.h"
#include "Locking/FileLockTask.h"
#include "Locking/FileLockTaskDebouncing.h"
#include "Locking/FileLockingLogger.h"
#include "Locking/FileLockingMetricsAggregator.h"
#include "Locking/FileLocksRequester.h"
#include "Locking/FileLocksStorage.h"
#include "Platform/Dispatch/Mutex.h"

namespace locking {

// One per active gateway, which owns it. Thread-safe: all methods; m_mutex guards m_isRunning and m_tasks
// and is never held while calling the requester, the storage, the logger, the debouncer or a completion.
// Tasks start on the thread that releases or enqueues them (the debounce queue, resume()'s caller, the
// renewal timer's queue) and later ones on the requester's callback thread. Deferred work holds the
// scheduler weakly; once it is gone such work is dropped without a completion.
class FileLockTaskScheduler : public std::enable_shared_from_this<FileLockTaskScheduler> {
public:
    static std::shared_ptr<FileLockTaskScheduler> create(std::shared_ptr<FileLocksRequester> requester,
                                                         std::shared_ptr<FileLocksStorage> storage,
                                                         std::shared_ptr<FileLockTaskDebouncing> debouncer,
                                                         std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator,
                                                         std::shared_ptr<FileLockingLogger> logger);

    // Build a task with a fresh id and hand it to the debouncer; return at once.
    void scheduleLock(const std::string& path, FileLockTaskCompletion completion);
    void scheduleUnlock(const std::string& path, FileLockTaskCompletion completion);
    // Puts the task into its path's queue and starts it when the queue was empty and the scheduler runs.
    void enqueue(FileLockTask task);
    // Stops new heads from starting; running tasks go on and their successors still start.
    void pause();
    // Starts the head of every queue that is not already in flight.
    void resume();

    bool isRunning() const;
    const FileLockTaskDebouncing& debouncer() const { return *m_debouncer; }

private:
    struct PathQueue {
        std::deque<FileLockTask> tasks;
        bool headInFlight = false;  // tasks[0] has been started and has not finished
    };

    FileLockTaskScheduler(std::shared_ptr<FileLocksRequester> requester, std::shared_ptr<FileLocksStorage> storage,
                          std::shared_ptr<FileLockTaskDebouncing> debouncer,
                          std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator,
                          std::shared_ptr<FileLockingLogger> logger);
    void schedule(const std::string& path, FileLockTaskKind kind, FileLockTaskCompletion completion);
    // Runs the task and, while tasks end at once (missing lock), the path's next ones.
    void execute(FileLockTask task);
    // Sends the task's request; false when it ended at once (completion called) without a request.
    bool start(const FileLockTask& task);
    void handleResult(const FileLockTask& task, FileLockRequestResult<FileLockStatus> result);
    // Drops the finished head of the path's queue; answers the next task, already marked in flight.
    std::optional<FileLockTask> finish(const FileLockTask& task);

    // Set once in the constructor.
    std::shared_ptr<FileLocksRequester> m_requester;
    std::shared_ptr<FileLocksStorage> m_storage;
    std::shared_ptr<FileLockTaskDebouncing> m_debouncer;
    std::shared_ptr<FileLockingMetricsAggregator> m_metricsAggregator;
    std::shared_ptr<FileLockingLogger> m_logger;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    bool m_isRunning GUARDED_BY(m_mutex) = false;
    CanonicalCaseInsensitiveDictionary<PathQueue> m_tasks;  // entries are emptied, never removed
};

}  // namespace locking
