#include "Locking/FileLockTaskScheduler.h"

#include <vector>

namespace locking {

namespace {
nlohmann::json taskParameters(const std::string& path, const FileLockTaskKind& kind)
{
    return {{"path", path}, {"kind", kind.name()}};
}
}  // namespace

std::shared_ptr<FileLockTaskScheduler> FileLockTaskScheduler::create(
    std::shared_ptr<FileLocksRequester> requester, std::shared_ptr<FileLocksStorage> storage,
    std::shared_ptr<FileLockTaskDebouncing> debouncer, std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator,
    std::shared_ptr<FileLockingLogger> logger)
{
    return std::shared_ptr<FileLockTaskScheduler>(new FileLockTaskScheduler(
        std::move(requester), std::move(storage), std::move(debouncer), std::move(metricsAggregator), std::move(logger)));
}

FileLockTaskScheduler::FileLockTaskScheduler(std::shared_ptr<FileLocksRequester> requester,
                                             std::shared_ptr<FileLocksStorage> storage,
                                             std::shared_ptr<FileLockTaskDebouncing> debouncer,
                                             std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator,
                                             std::shared_ptr<FileLockingLogger> logger)
    : m_requester(std::move(requester)), m_storage(std::move(storage)), m_debouncer(std::move(debouncer)),
      m_metricsAggregator(std::move(metricsAggregator)), m_logger(std::move(logger))
{
}

void FileLockTaskScheduler::scheduleLock(const std::string& path, FileLockTaskCompletion completion)
{
    schedule(path, FileLockTaskKind::lock(), std::move(completion));
}

void FileLockTaskScheduler::scheduleUnlock(const std::string& path, FileLockTaskCompletion completion)
{
    schedule(path, FileLockTaskKind::unlock(), std::move(completion));
}

void FileLockTaskScheduler::schedule(const std::string& path, FileLockTaskKind kind, FileLockTaskCompletion completion)
{
    std::weak_ptr<FileLockTaskScheduler> weakSelf = weak_from_this();
    m_debouncer->debounce(FileLockTask::make(path, std::move(kind), std::move(completion)), [weakSelf](FileLockTask task) {
        if (auto self = weakSelf.lock())
            self->enqueue(std::move(task));
    });
}

void FileLockTaskScheduler::enqueue(FileLockTask task)
{
    enum class Outcome { startNow, waitPaused, rejected, replaced, appended } outcome;
    std::optional<FileLockTask> cancelled;
    {
        MutexLock lock(m_mutex);
        PathQueue* queue = m_tasks.find(task.path);
        if (!queue) {
            m_tasks.set(task.path, PathQueue());
            queue = m_tasks.find(task.path);
        }
        if (queue->tasks.empty()) {
            queue->tasks.push_back(task);
            queue->headInFlight = m_isRunning;
            outcome = m_isRunning ? Outcome::startNow : Outcome::waitPaused;
        } else {
            const FileLockTask& last = queue->tasks.back();
            bool lastIsRunningHead = queue->tasks.size() == 1 && queue->headInFlight;
            if (task.kind.sameCase(last.kind)) {
                outcome = Outcome::rejected;
            } else if (!m_isRunning && task.kind.kindCase != FileLockTaskKind::Case::renew &&
                       last.kind.kindCase != FileLockTaskKind::Case::renew && !lastIsRunningHead) {
                // Paused: an opposite lock/unlock that has not been sent cancels the queued one.
                cancelled = std::move(queue->tasks.back());
                queue->tasks.back() = task;
                outcome = Outcome::replaced;
            } else {
                queue->tasks.push_back(task);
                outcome = Outcome::appended;
            }
        }
    }
    switch (outcome) {
    case Outcome::startNow:
        execute(std::move(task));
        return;
    case Outcome::waitPaused:
        LockingLog::debug(m_logger.get(), "Locking scheduler is not running - enqueuing operation",
                          taskParameters(task.path, task.kind));
        return;
    case Outcome::rejected:
        LockingLog::debug(m_logger.get(), "Same task is already enqueued - rejecting", taskParameters(task.path, task.kind));
        if (task.completion)
            task.completion(std::unexpected(FileLockingError::taskCancelled(FileLockTaskCancellationReason::alreadyScheduled)));
        return;
    case Outcome::replaced:
        LockingLog::debug(m_logger.get(), "Opposite task is already pending - cancelling previous task",
                          taskParameters(cancelled->path, cancelled->kind));
        if (cancelled->completion)
            cancelled->completion(std::unexpected(FileLockingError::taskCancelled(FileLockTaskCancellationReason::invalid)));
        return;
    case Outcome::appended:
        return;
    }
}

void FileLockTaskScheduler::pause()
{
    MutexLock lock(m_mutex);
    m_isRunning = false;
}

void FileLockTaskScheduler::resume()
{
    std::vector<FileLockTask> heads;
    {
        MutexLock lock(m_mutex);
        m_isRunning = true;
        for (const auto& element : m_tasks) {
            PathQueue* queue = m_tasks.find(element.key);
            if (queue->tasks.empty() || queue->headInFlight)
                continue;
            queue->headInFlight = true;
            heads.push_back(queue->tasks.front());
        }
    }
    for (auto& head : heads)
        execute(std::move(head));
}

bool FileLockTaskScheduler::isRunning() const
{
    MutexLock lock(m_mutex);
    return m_isRunning;
}

void FileLockTaskScheduler::execute(FileLockTask task)
{
    std::optional<FileLockTask> current(std::move(task));
    while (current) {
        if (start(*current))
            return;
        current = finish(*current);
    }
}

bool FileLockTaskScheduler::start(const FileLockTask& task)
{
    std::weak_ptr<FileLockTaskScheduler> weakSelf = weak_from_this();
    auto onResult = [weakSelf, task](FileLockRequestResult<FileLockStatus> result) {
        if (auto self = weakSelf.lock())
            self->handleResult(task, std::move(result));
    };
    switch (task.kind.kindCase) {
    case FileLockTaskKind::Case::lock:
        m_requester->lock(task.path, std::move(onResult));
        return true;
    case FileLockTaskKind::Case::unlock: {
        auto status = m_storage->lockStatus(task.path, false);
        if (status && status->lock()) {
            m_requester->unlock(*status->lock(), std::move(onResult));
            return true;
        }
        LockingLog::debug(m_logger.get(), "Unlocking failed - lock is missing", {{"path", task.path}});
        break;
    }
    case FileLockTaskKind::Case::renew: {
        auto status = m_storage->lockStatus(task.path, false);
        const FileLock* lock = status ? status->lock() : nullptr;
        if (lock && lock->isLocal() && lock->local()->token == task.kind.token) {
            m_requester->renew(*lock, std::move(onResult));
            return true;
        }
        LockingLog::debug(m_logger.get(), "Renewing failed - lock is missing", {{"path", task.path}});
        break;
    }
    }
    if (task.completion)
        task.completion(std::unexpected(FileLockingError::missingLock()));
    return false;
}

void FileLockTaskScheduler::handleResult(const FileLockTask& task, FileLockRequestResult<FileLockStatus> result)
{
    if (!result) {
        if (task.completion)
            task.completion(std::unexpected(FileLockingError::taskFailed(std::move(result.error()))));
    } else {
        switch (task.kind.kindCase) {
        case FileLockTaskKind::Case::lock:
            m_storage->storeLockStatus(*result, task.path, FileLocksStoragePolicy::accept());
            break;
        case FileLockTaskKind::Case::renew: {
            const FileLock* renewed = result->lock();
            m_storage->storeLockStatus(*result, renewed ? renewed->path() : task.path, FileLocksStoragePolicy::accept());
            break;
        }
        case FileLockTaskKind::Case::unlock:
            m_storage->clearLockStatus(task.path);
            break;
        }
        if (task.completion)
            task.completion({});
    }
    if (auto next = finish(task))
        execute(std::move(*next));
}

std::optional<FileLockTask> FileLockTaskScheduler::finish(const FileLockTask& task)
{
    std::optional<FileLockTask> next;
    {
        MutexLock lock(m_mutex);
        PathQueue* queue = m_tasks.find(task.path);
        if (queue && !queue->tasks.empty())
            queue->tasks.pop_front();
        if (queue && !queue->tasks.empty()) {
            queue->headInFlight = true;
            next = queue->tasks.front();
        } else if (queue) {
            queue->headInFlight = false;
        }
    }
    if (next)
        LockingLog::debug(m_logger.get(), "Executing next task", taskParameters(task.path, task.kind));
    else
        LockingLog::debug(m_logger.get(), "No tasks enqueued after current task", taskParameters(task.path, task.kind));
    return next;
}

}  // namespace locking
