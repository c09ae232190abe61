/*
 * Runs a block at most once and lets other threads wait for its end. perform() claims the item
 * under the mutex, runs the block without it, then marks the item finished and wakes the waiters.
 */
#include "Platform/Dispatch/DispatchWorkItem.h"

std::shared_ptr<DispatchWorkItem> DispatchWorkItem::create(std::function<void()> block)
{
    return std::make_shared<DispatchWorkItem>(std::move(block));
}

DispatchWorkItem::DispatchWorkItem(std::function<void()> block) : m_block(std::move(block)) {}

void DispatchWorkItem::cancel()
{
    MutexLock lock(m_mutex);
    m_cancelled = true;
}

bool DispatchWorkItem::isCancelled() const
{
    MutexLock lock(m_mutex);
    return m_cancelled;
}

void DispatchWorkItem::perform()
{
    {
        MutexLock lock(m_mutex);
        // The first caller claims the item; a second returns at once, even while the block still
        // runs.
        if (m_started)
            return;
        m_started = true;
        // A cancel() after this point only sets the flag. Waiters on a cancelled item are released
        // here, not by cancel(), so perform() must still be called.
        if (m_cancelled) {
            m_finished = true;
            m_done.notify_all();
            return;
        }
    }
    // Finished even when the block throws (the queue running it reports the error), so waiters return.
    struct Finish {
        DispatchWorkItem* item;
        ~Finish()
        {
            {
                MutexLock lock(item->m_mutex);
                item->m_finished = true;
            }
            item->m_done.notify_all();
        }
    } finish{this};
    if (m_block)
        m_block();
}

bool DispatchWorkItem::wait(std::chrono::steady_clock::duration timeout)
{
    MutexLock lock(m_mutex);
    return m_done.wait_for(lock, timeout, [&]() REQUIRES(m_mutex) { return m_finished; });
}

void DispatchWorkItem::wait()
{
    MutexLock lock(m_mutex);
    m_done.wait(lock, [&]() REQUIRES(m_mutex) { return m_finished; });
}
