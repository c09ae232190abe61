/*
 * Runs the given action on a repeating timer, replacing or stopping that timer under a lock but
 * cancelling it outside.
 */
#include "Services/AnalyticsService/Buckets/TimerBasedTrigger.h"

TimerBasedTrigger::TimerBasedTrigger(std::chrono::duration<double> timeInterval, DispatchQueuePtr queue)
    : m_timeInterval(timeInterval), m_queue(std::move(queue))
{
}

TimerBasedTrigger::~TimerBasedTrigger()
{
    DispatchTimerPtr timer;
    {
        MutexLock lock(m_mutex);
        timer = std::move(m_timer);
    }
    if (timer)
        timer->cancel();
}

void TimerBasedTrigger::setAction(Action action)
{
    auto interval = std::chrono::duration_cast<DispatchTimer::Clock::duration>(m_timeInterval);
    // The trigger waits for nothing after firing, hence the empty completion. An empty action
    // leaves a timer that does nothing.
    auto timer = DispatchTimer::create(m_queue, interval, DispatchTimer::Repeat::repeating, [action = std::move(action)] {
        if (action)
            action(AnalyticsBucketTriggerScope::allBuckets(), [] {});
    });
    DispatchTimerPtr previous;
    {
        MutexLock lock(m_mutex);
        // Swapping under the lock gives each replaced timer to exactly one caller to cancel.
        previous = std::exchange(m_timer, timer);
    }
    if (previous)
        previous->cancel();
    timer->resume();
}
