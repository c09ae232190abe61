#include "Locking/FileLockTaskDebouncer.h"

#include <optional>

namespace locking {

std::shared_ptr<FileLockTaskDebouncer> FileLockTaskDebouncer::create(DispatchQueuePtr debounceQueue, Seconds debounceTime)
{
    return std::shared_ptr<FileLockTaskDebouncer>(new FileLockTaskDebouncer(std::move(debounceQueue), debounceTime));
}

FileLockTaskDebouncer::FileLockTaskDebouncer(DispatchQueuePtr debounceQueue, Seconds debounceTime)
    : m_debounceQueue(std::move(debounceQueue)), m_debounceTime(debounceTime)
{
}

void FileLockTaskDebouncer::debounce(FileLockTask task, Handler handler)
{
    std::weak_ptr<FileLockTaskDebouncer> weakSelf = weak_from_this();
    auto workItem = DispatchWorkItem::create([weakSelf, path = task.path, id = task.id, handler = std::move(handler)] {
        if (auto self = weakSelf.lock())
            self->release(path, id, handler);
    });
    std::optional<HeldTask> older;
    {
        MutexLock lock(m_mutex);
        if (const HeldTask* held = m_workItems.find(task.path))
            older = *held;
        m_workItems.set(task.path, HeldTask{workItem, task});
    }
    if (older) {
        older->workItem->cancel();
        if (older->task.completion)
            older->task.completion(std::unexpected(FileLockingError::taskCancelled(FileLockTaskCancellationReason::debounced)));
    }
    m_debounceQueue->after(std::chrono::duration_cast<DispatchQueue::Clock::duration>(m_debounceTime), workItem);
}

void FileLockTaskDebouncer::release(const std::string& path, const std::string& id, const Handler& handler)
{
    std::optional<FileLockTask> task;
    {
        MutexLock lock(m_mutex);
        const HeldTask* held = m_workItems.find(path);
        if (!held || held->task.id != id)
            return;  // replaced by a newer task of the path
        task = held->task;
        m_workItems.remove(path);
    }
    handler(std::move(*task));
}

bool FileLockTaskDebouncer::isScheduled(const std::string& path, const FileLockTaskKind& kind) const
{
    MutexLock lock(m_mutex);
    const HeldTask* held = m_workItems.find(path);
    return held && held->task.kind == kind;
}

}  // namespace locking
