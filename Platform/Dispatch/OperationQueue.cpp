/*
 * Each started operation gets a thread of its own, created under m_mutex while fewer than
 * m_maxConcurrent are running. No dispatcher thread exists: adding, resuming, changing the limit
 * and the end of an operation call startWaitingLocked(), which takes from the front of m_waiting.
 * A worker cannot join itself, so it leaves its id in m_finishedThreads for a later call to reap.
 */
#include "Platform/Dispatch/OperationQueue.h"

#include <algorithm>

#include "Platform/Dispatch/DispatchQueue.h"

OperationQueue::OperationQueue(std::string name, int maxConcurrentOperationCount)
    : m_name(std::move(name)), m_maxConcurrent(std::max(1, maxConcurrentOperationCount))
{
}

OperationQueue::~OperationQueue()
{
    cancelAllOperations();
    waitUntilAllOperationsAreFinished();
    std::vector<std::thread> threads;
    {
        MutexLock lock(m_mutex);
        threads.swap(m_threads);
    }
    for (auto& thread : threads) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

std::shared_ptr<DispatchWorkItem> OperationQueue::addOperation(std::function<void()> operation)
{
    auto item = DispatchWorkItem::create(std::move(operation));
    MutexLock lock(m_mutex);
    m_waiting.push_back(item);
    startWaitingLocked();
    return item;
}

void OperationQueue::cancelAllOperations()
{
    // Swapped out so that cancel() and perform() run without m_mutex held; what they trigger can
    // then take the lock.
    std::deque<std::shared_ptr<DispatchWorkItem>> waiting;
    {
        MutexLock lock(m_mutex);
        waiting.swap(m_waiting);
    }
    for (auto& item : waiting) {
        item->cancel();
        item->perform();  // marks it finished for anyone waiting on it
    }
    m_changed.notify_all();
}

void OperationQueue::setSuspended(bool suspended)
{
    MutexLock lock(m_mutex);
    m_suspended = suspended;
    if (!suspended)
        startWaitingLocked();
}

bool OperationQueue::isSuspended() const
{
    MutexLock lock(m_mutex);
    return m_suspended;
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    MutexLock lock(m_mutex);
    // Lowering the limit stops nothing: with four running and a new limit of 2, nothing starts
    // until only one is left. Zero and negative counts become 1.
    m_maxConcurrent = std::max(1, count);
    startWaitingLocked();
}

int OperationQueue::maxConcurrentOperationCount() const
{
    MutexLock lock(m_mutex);
    return m_maxConcurrent;
}

size_t OperationQueue::operationCount() const
{
    MutexLock lock(m_mutex);
    return m_waiting.size() + static_cast<size_t>(m_running);
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    MutexLock lock(m_mutex);
    // Operations held back by suspension do not count: a suspended queue with one running and
    // three waiting returns once that one ends.
    m_changed.wait(lock, [&]() REQUIRES(m_mutex) { return m_running == 0 && (m_waiting.empty() || m_suspended); });
    reapFinishedLocked();
}

void OperationQueue::startWaitingLocked()
{
    reapFinishedLocked();
    while (!m_suspended && m_running < m_maxConcurrent && !m_waiting.empty()) {
        auto item = std::move(m_waiting.front());
        m_waiting.pop_front();
        // Counted here rather than on the new thread, so the loop sees it at once: with a limit of
        // 2 and three waiting, it starts two and stops.
        ++m_running;
        m_threads.emplace_back([this, item] { runWorker(item); });
    }
}

void OperationQueue::runWorker(std::shared_ptr<DispatchWorkItem> item)
{
    try {
        item->perform();
        item.reset();
    } catch (...) {
        DispatchQueue::reportUncaughtError(m_name, std::current_exception());
        item.reset();
    }
    MutexLock lock(m_mutex);
    // Giving up the slot and refilling it happen under one lock, so a waiter does not see zero
    // running while startable work is queued.
    --m_running;
    m_finishedThreads.push_back(std::this_thread::get_id());
    startWaitingLocked();
    m_changed.notify_all();
}

void OperationQueue::reapFinishedLocked()
{
    // Threads that have finished their operation are joined here; one that pushed its id is already past
    // its last use of the lock, so the join is short. The calling worker's own id waits for a later reap.
    std::vector<std::thread::id> keep;
    for (auto id : m_finishedThreads) {
        if (id == std::this_thread::get_id()) {
            keep.push_back(id);
            continue;
        }
        auto it = std::find_if(m_threads.begin(), m_threads.end(), [id](const std::thread& t) { return t.get_id() == id; });
        if (it == m_threads.end())
            continue;
        it->join();
        m_threads.erase(it);
    }
    m_finishedThreads.swap(keep);
}
