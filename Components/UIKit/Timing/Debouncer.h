// Runs only the last action of a burst, a fixed delay after it was submitted, on a queue.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

class DispatchQueue;
class DispatchWorkItem;

// Not locked: callers use one from one thread. Dropping it does not cancel a scheduled action.
class Debouncer {
public:
    Debouncer(std::chrono::milliseconds delay, std::shared_ptr<DispatchQueue> queue);
    // Cancels the pending action (a running one goes on) and schedules this one after the delay.
    void debounce(std::function<void()> action);

private:
    // Set once in the constructor.
    const std::chrono::milliseconds m_delay;
    const std::shared_ptr<DispatchQueue> m_queue;
    // The caller's thread.
    std::shared_ptr<DispatchWorkItem> m_workItem;
};
