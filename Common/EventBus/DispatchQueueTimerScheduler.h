// Throttle timers on a dispatch queue: the main queue by default, so windows close on the main thread.
#pragma once

#include <memory>

#include "Common/EventBus/ThrottleTimerScheduler.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Thread-safe: all methods.
class DispatchQueueTimerScheduler : public ThrottleTimerScheduler {
public:
    explicit DispatchQueueTimerScheduler(DispatchQueuePtr queue = DispatchQueue::main()) : m_queue(std::move(queue)) {}

    void schedule(Seconds delay, std::shared_ptr<DispatchWorkItem> item) override
    {
        m_queue->after(std::chrono::duration_cast<DispatchQueue::Clock::duration>(delay), item);
    }

private:
    // Set once in the constructor.
    const DispatchQueuePtr m_queue;
};
