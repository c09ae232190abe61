// Fires every `timeInterval` with the scope of all buckets: the warehouse pipeline's 900-second send.
#pragma once

#include <chrono>
#include <mutex>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchTimer.h"
#include "Services/AnalyticsService/Buckets/AnalyticsBucketTrigger.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: its pipeline. Thread-safe: all methods; the timer runs on the given queue (the main queue in
// the application).
class TimerBasedTrigger final : public AnalyticsBucketTrigger {
public:
    TimerBasedTrigger(std::chrono::duration<double> timeInterval, DispatchQueuePtr queue);
    ~TimerBasedTrigger() override;

    // (Re)starts the repeating timer, first firing one interval from now.
    void setAction(Action action) override;

private:
    // Set once in the constructor.
    const std::chrono::duration<double> m_timeInterval;
    const DispatchQueuePtr m_queue;
    Mutex m_mutex;
    DispatchTimerPtr m_timer GUARDED_BY(m_mutex);
};
