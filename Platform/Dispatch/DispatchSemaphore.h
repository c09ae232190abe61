// A counting semaphore with a bounded wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include "Platform/Dispatch/Mutex.h"

// Each signal() adds one to the count and wakes one waiter, and each wait that succeeds takes one
// off: starting from 2, two waits pass and a third blocks until a signal.
class DispatchSemaphore {
public:
    explicit DispatchSemaphore(long value = 0) : m_value(value) {}

    // Thread-safe: all methods.
    void signal()
    {
        {
            MutexLock lock(m_mutex);
            ++m_value;
        }
        m_changed.notify_one();
    }
    // false on time-out.
    bool wait(std::chrono::steady_clock::duration timeout)
    {
        MutexLock lock(m_mutex);
        // The count is checked again under the lock after each wake-up, so a spurious one lets
        // nobody through.
        if (!m_changed.wait_for(lock, timeout, [&]() REQUIRES(m_mutex) { return m_value > 0; }))
            return false;
        --m_value;
        return true;
    }
    void wait()
    {
        MutexLock lock(m_mutex);
        m_changed.wait(lock, [&]() REQUIRES(m_mutex) { return m_value > 0; });
        --m_value;
    }

private:
    Mutex m_mutex;
    std::condition_variable_any m_changed;
    long m_value GUARDED_BY(m_mutex);
};
