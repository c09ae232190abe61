// The one debouncer of an active gateway: at most one held-back task per path, released on the debounce
// queue after the debounce time unless a newer task of the path replaced it.
#pragma once

#include <memory>
#include <mutex>

#include "Common/Collections/CaseInsensitiveDictionary.h"
#include "Locking/FileLock.h"
#include "Locking/FileLockTaskDebouncing.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchWorkItem.h"
#include "Platform/Dispatch/Mutex.h"

namespace locking {

// Owned by the scheduler. Thread-safe: all methods; m_mutex guards m_workItems and is never held while a
// completion or handler runs. Delayed work holds the debouncer weakly: once it is gone, nothing is released.
class FileLockTaskDebouncer : public FileLockTaskDebouncing, public std::enable_shared_from_this<FileLockTaskDebouncer> {
public:
    static std::shared_ptr<FileLockTaskDebouncer> create(DispatchQueuePtr debounceQueue, Seconds debounceTime);

    void debounce(FileLockTask task, Handler handler) override;
    bool isScheduled(const std::string& path, const FileLockTaskKind& kind) const override;

private:
    struct HeldTask {
        std::shared_ptr<DispatchWorkItem> workItem;
        FileLockTask task;
    };

    FileLockTaskDebouncer(DispatchQueuePtr debounceQueue, Seconds debounceTime);
    void release(const std::string& path, const std::string& id, const Handler& handler);

    // Set once in the constructor.
    DispatchQueuePtr m_debounceQueue;
    Seconds m_debounceTime;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    CanonicalCaseInsensitiveDictionary<HeldTask> m_workItems GUARDED_BY(m_mutex);
};

}  // namespace locking
