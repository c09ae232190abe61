/*
 * Counts outstanding work under one mutex; the leave that brings the count to zero frees the
 * waiters and sends the stored notifications to their queues. Work entered by hand needs one leave
 * per enter, while async() pairs the two itself.
 */
#include "Platform/Dispatch/DispatchGroup.h"

std::shared_ptr<DispatchGroup> DispatchGroup::create()
{
    return std::shared_ptr<DispatchGroup>(new DispatchGroup());
}

void DispatchGroup::enter()
{
    MutexLock lock(m_mutex);
    ++m_count;
}

void DispatchGroup::leave()
{
    std::vector<std::pair<DispatchQueuePtr, DispatchQueue::Task>> notifications;
    {
        MutexLock lock(m_mutex);
        if (m_count == 0)
            return;  // unbalanced leave: ignore rather than underflow
        // After two enters, the first leave only goes from 2 to 1; the second takes the list, so
        // each notification is sent once, outside the lock.
        if (--m_count == 0)
            notifications.swap(m_notifications);
    }
    m_empty.notify_all();
    for (auto& [queue, task] : notifications)
        queue->async(std::move(task));
}

void DispatchGroup::async(const DispatchQueuePtr& queue, DispatchQueue::Task task)
{
    // Entered before queueing, so a wait or notify straight after this call already counts the
    // task.
    enter();
    queue->async([self = shared_from_this(), task = std::move(task)] {
        // Leaves even when the task throws (the queue reports the error), so waiters are not stranded.
        struct Leave {
            DispatchGroup* group;
            ~Leave() { group->leave(); }
        } leave{self.get()};
        task();
    });
}

void DispatchGroup::notify(const DispatchQueuePtr& queue, DispatchQueue::Task task)
{
    {
        MutexLock lock(m_mutex);
        // Checked and stored under one lock, so the last leave cannot slip in between and miss the
        // task.
        if (m_count != 0) {
            m_notifications.emplace_back(queue, std::move(task));
            return;
        }
    }
    queue->async(std::move(task));
}

bool DispatchGroup::wait(std::chrono::steady_clock::duration timeout)
{
    MutexLock lock(m_mutex);
    return m_empty.wait_for(lock, timeout, [&]() REQUIRES(m_mutex) { return m_count == 0; });
}

void DispatchGroup::wait()
{
    MutexLock lock(m_mutex);
    m_empty.wait(lock, [&]() REQUIRES(m_mutex) { return m_count == 0; });
}
