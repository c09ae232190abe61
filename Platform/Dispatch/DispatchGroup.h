// Tracks a set of tasks: enter/leave by hand or through async(queue, task); wait for all, or have a task
// run on a queue once all have left.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

class DispatchGroup : public std::enable_shared_from_this<DispatchGroup> {
public:
    static std::shared_ptr<DispatchGroup> create();

    // Thread-safe: all methods.
    void enter();
    void leave();
    void async(const DispatchQueuePtr& queue, DispatchQueue::Task task);
    // Runs the task on the queue once the group is empty (at once when it is empty now).
    void notify(const DispatchQueuePtr& queue, DispatchQueue::Task task);
    // false on time-out.
    bool wait(std::chrono::steady_clock::duration timeout);
    void wait();

private:
    DispatchGroup() = default;
    Mutex m_mutex;
    std::condition_variable_any m_empty;
    long m_count GUARDED_BY(m_mutex) = 0;
    std::vector<std::pair<DispatchQueuePtr, DispatchQueue::Task>> m_notifications GUARDED_BY(m_mutex);
};

using DispatchGroupPtr = std::shared_ptr<DispatchGroup>;
