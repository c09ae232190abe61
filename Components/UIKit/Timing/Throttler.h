// Runs an action at once when the last run started more than the delay ago; otherwise keeps one pending
// action that runs the delay after the latest call.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class DispatchQueue;
class DispatchWorkItem;

// Not locked for calls (one thread); lastRun is written by the queue's run, hence atomic.
class Throttler : public std::enable_shared_from_this<Throttler> {
public:
    static std::shared_ptr<Throttler> create(std::chrono::milliseconds delay, std::shared_ptr<DispatchQueue> queue);
    void throttle(std::function<void()> action);

private:
    Throttler(std::chrono::milliseconds delay, std::shared_ptr<DispatchQueue> queue);

    // Set once in the constructor.
    const std::chrono::milliseconds m_delay;
    const std::shared_ptr<DispatchQueue> m_queue;
    // The caller's thread.
    std::shared_ptr<DispatchWorkItem> m_workItem;
    std::atomic<std::chrono::steady_clock::rep> m_lastRun{0};  // steady-clock ticks; 0 before any run
};
