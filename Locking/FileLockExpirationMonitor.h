// Watches the current user's own locks with a repeating timer: a lock within the renewing margin of its
// timeout is handed to the soon-to-expire handlers (the gateway renews it); a lock past its timeout is
// removed from the storage and its path's expiration handler is called.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Common/Collections/CaseInsensitiveDictionary.h"
#include "Locking/FileLockingLogger.h"
#include "Locking/FileLockingMetricsAggregator.h"
#include "Locking/FileLocksStorage.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchTimer.h"
#include "Platform/Dispatch/Mutex.h"

namespace locking {

// Owned by the active gateway. Queue: the timer queue given at creation (the main queue in the daemon)
// runs every check, so checks never overlap, and the handlers run there. The other methods are
// thread-safe; m_mutex guards the handler registries and the timer and is never held while calling the
// storage, the logger, the metrics or a handler.
class FileLockExpirationMonitor : public std::enable_shared_from_this<FileLockExpirationMonitor> {
public:
    using Handler = std::function<void(const FileLock&)>;

    static std::shared_ptr<FileLockExpirationMonitor> create(std::shared_ptr<FileLocksStorage> storage,
                                                             Seconds renewingTime, Seconds renewingMargin,
                                                             std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator,
                                                             std::shared_ptr<FileLockingLogger> logger,
                                                             DispatchQueuePtr timerQueue = DispatchQueue::main());
    ~FileLockExpirationMonitor();

    // (Re)starts the repeating timer asynchronously on the timer queue; the first check is one period later.
    // Does nothing once stop() was called.
    void start();
    // Stops the timer for good; a check in progress on another thread finishes first, so nothing the
    // checks use is touched after stop() returns. The owner calls it before letting go of the monitor.
    void stop();
    // One check of the storage's own locks; the timer's action.
    void checkExpirations();

    // The handler called when the lock of the path expires; replaces an earlier one of the path.
    void setExpirationHandler(const std::string& path, Handler handler);
    void removeExpirationHandler(const std::string& path);
    // Called for every lock soon to expire, on every check, in registration order.
    void addExpiringHandler(Handler handler);

    bool hasExpirationHandler(const std::string& path) const;
    bool isTimerRunning() const;

private:
    FileLockExpirationMonitor(std::shared_ptr<FileLocksStorage> storage, Seconds renewingTime, Seconds renewingMargin,
                              std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator,
                              std::shared_ptr<FileLockingLogger> logger, DispatchQueuePtr timerQueue);
    void restartTimer();

    // Set once in the constructor.
    std::shared_ptr<FileLocksStorage> m_storage;
    Seconds m_renewingTime;
    Seconds m_renewingMargin;
    std::shared_ptr<FileLockingMetricsAggregator> m_metricsAggregator;
    std::shared_ptr<FileLockingLogger> m_logger;
    DispatchQueuePtr m_timerQueue;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    DispatchTimerPtr m_renewalTimer GUARDED_BY(m_mutex);
    bool m_stopped GUARDED_BY(m_mutex) = false;
    CanonicalCaseInsensitiveDictionary<Handler> m_expirationHandlers GUARDED_BY(m_mutex);
    std::vector<Handler> m_expiringHandlers GUARDED_BY(m_mutex);
};

}  // namespace locking
