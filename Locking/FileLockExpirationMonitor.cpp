#include "Locking/FileLockExpirationMonitor.h"

#include <optional>

#include "Locking/LockingActionScope.h"

namespace locking {

std::shared_ptr<FileLockExpirationMonitor> FileLockExpirationMonitor::create(
    std::shared_ptr<FileLocksStorage> storage, Seconds renewingTime, Seconds renewingMargin,
    std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator, std::shared_ptr<FileLockingLogger> logger,
    DispatchQueuePtr timerQueue)
{
    return std::shared_ptr<FileLockExpirationMonitor>(new FileLockExpirationMonitor(
        std::move(storage), renewingTime, renewingMargin, std::move(metricsAggregator), std::move(logger),
        std::move(timerQueue)));
}

FileLockExpirationMonitor::FileLockExpirationMonitor(std::shared_ptr<FileLocksStorage> storage, Seconds renewingTime,
                                                     Seconds renewingMargin,
                                                     std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator,
                                                     std::shared_ptr<FileLockingLogger> logger,
                                                     DispatchQueuePtr timerQueue)
    : m_storage(std::move(storage)), m_renewingTime(renewingTime), m_renewingMargin(renewingMargin),
      m_metricsAggregator(std::move(metricsAggregator)), m_logger(std::move(logger)), m_timerQueue(std::move(timerQueue))
{
}

FileLockExpirationMonitor::~FileLockExpirationMonitor()
{
    DispatchTimerPtr timer;
    {
        MutexLock lock(m_mutex);
        timer = std::move(m_renewalTimer);
    }
    if (timer)
        timer->cancel();
}

void FileLockExpirationMonitor::start()
{
    std::weak_ptr<FileLockExpirationMonitor> weakSelf = weak_from_this();
    m_timerQueue->async([weakSelf] {
        if (auto self = weakSelf.lock())
            self->restartTimer();
    });
}

void FileLockExpirationMonitor::stop()
{
    DispatchTimerPtr timer;
    {
        MutexLock lock(m_mutex);
        m_stopped = true;
        timer = std::move(m_renewalTimer);
    }
    if (timer)
        timer->cancel();
}

void FileLockExpirationMonitor::restartTimer()
{
    std::weak_ptr<FileLockExpirationMonitor> weakSelf = weak_from_this();
    auto timer = DispatchTimer::create(m_timerQueue,
                                       std::chrono::duration_cast<DispatchTimer::Clock::duration>(m_renewingTime),
                                       DispatchTimer::Repeat::repeating, [weakSelf] {
                                           if (auto self = weakSelf.lock())
                                               self->checkExpirations();
                                       });
    DispatchTimerPtr previous;
    {
        MutexLock lock(m_mutex);
        if (m_stopped)
            return;
        previous = std::exchange(m_renewalTimer, timer);
    }
    if (previous)
        previous->cancel();
    timer->resume();
}

void FileLockExpirationMonitor::checkExpirations()
{
    auto expired = m_storage->expiredLocks();
    auto expiring = m_storage->expiringLocks(m_renewingMargin);
    std::vector<std::optional<Handler>> expirationHandlers;
    std::vector<Handler> expiringHandlers;
    {
        MutexLock lock(m_mutex);
        for (const auto& lock : expired) {
            const Handler* handler = m_expirationHandlers.find(lock.path());
            expirationHandlers.push_back(handler ? std::optional<Handler>(*handler) : std::nullopt);
        }
        expiringHandlers = m_expiringHandlers;
    }
    for (const auto& lock : expired) {
        LockingActionScope::report(m_metricsAggregator.get(), {LockingEvent::Kind::lockExpired, lock.path()});
        LockingLog::warning(m_logger.get(), "Lock expired", {{"path", lock.path()}});
        m_storage->clearLockStatus(lock.path());
    }
    for (const auto& lock : expiring) {
        LockingLog::info(m_logger.get(), "Lock soon to be expired", {{"path", lock.path()}});
        for (const auto& handler : expiringHandlers)
            handler(lock);
    }
    for (std::size_t index = 0; index < expired.size(); ++index) {
        if (expirationHandlers[index])
            (*expirationHandlers[index])(expired[index]);
    }
}

void FileLockExpirationMonitor::setExpirationHandler(const std::string& path, Handler handler)
{
    MutexLock lock(m_mutex);
    m_expirationHandlers.set(path, std::move(handler));
}

void FileLockExpirationMonitor::removeExpirationHandler(const std::string& path)
{
    MutexLock lock(m_mutex);
    m_expirationHandlers.remove(path);
}

void FileLockExpirationMonitor::addExpiringHandler(Handler handler)
{
    MutexLock lock(m_mutex);
    m_expiringHandlers.push_back(std::move(handler));
}

bool FileLockExpirationMonitor::hasExpirationHandler(const std::string& path) const
{
    MutexLock lock(m_mutex);
    return m_expirationHandlers.contains(path);
}

bool FileLockExpirationMonitor::isTimerRunning() const
{
    MutexLock lock(m_mutex);
    return m_renewalTimer && !m_renewalTimer->isCancelled();
}

}  // namespace locking
