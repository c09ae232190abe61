// A counting semaphore with a bounded wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class DispatchSemaphore {
public:
    explicit DispatchSemaphore(long value = 0) : m_value(value) {}

    // Thread-safe: all methods.
    void signal()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_value;
        }
        m_changed.notify_one();
    }
    // false on time-out.
    bool wait(std::chrono::steady_clock::duration timeout)
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, timeout, [&] { return m_value > 0; }))
            return false;
        --m_value;
        return true;
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_value > 0; });
        --m_value;
    }

private:
    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    long m_value;
};
