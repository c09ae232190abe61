// A cancellable unit of work: cancelling before it starts keeps it from running; a running item can poll
// isCancelled(). Waiters can block until it has run (or was cancelled and skipped).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include "Platform/Dispatch/Mutex.h"

class DispatchWorkItem {
public:
    static std::shared_ptr<DispatchWorkItem> create(std::function<void()> block);
    explicit DispatchWorkItem(std::function<void()> block);

    // Thread-safe: all methods.
    void cancel();
    bool isCancelled() const;
    // Runs the block on the calling thread unless cancelled; a second call does nothing.
    void perform();
    // Waits until perform() has finished or the item was skipped; false on time-out.
    bool wait(std::chrono::steady_clock::duration timeout);
    void wait();

private:
    // Set once in the constructor.
    std::function<void()> m_block;
    mutable Mutex m_mutex;
    std::condition_variable_any m_done;
    bool m_cancelled GUARDED_BY(m_mutex) = false;
    bool m_started GUARDED_BY(m_mutex) = false;
    bool m_finished GUARDED_BY(m_mutex) = false;
};
