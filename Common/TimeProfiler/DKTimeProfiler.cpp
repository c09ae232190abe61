/*
 * Turns CLOCK_MONOTONIC readings into durations and gathers them by name until a repeating timer
 * passes them on. A caller takes a marker, does its work and gives the marker to collectMarker,
 * which adds the elapsed time to the event of that name. The timer runs on the main queue, and
 * each tick queues a snapshot of the event list for the callback. Events add up from tick to tick
 * until reset() drops them.
 */
#include "Common/TimeProfiler/DKTimeProfiler.h"

#include <time.h>

#include "Platform/Dispatch/DispatchTimer.h"

std::uint64_t DKTimeProfiler::marker()
{
    // Seconds and nanoseconds are joined into one count: 2 s and 500 ns give 2000000500.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(now.tv_nsec);
}

std::uint64_t DKTimeProfiler::duration(std::uint64_t marker)
{
    return DKTimeProfiler::marker() - marker;
}

std::shared_ptr<DKTimeProfiler> DKTimeProfiler::profilerWithCallbackTimeout(
    std::chrono::duration<double> callbackTimeout, Callback callback, DispatchQueuePtr callbackQueue)
{
    // The private constructor is out of reach for std::make_shared, hence the plain new.
    // scheduleTimer() has to wait until a shared_ptr owns the object, because weak_from_this() is
    // still empty inside the constructor.
    std::shared_ptr<DKTimeProfiler> profiler(
        new DKTimeProfiler(callbackTimeout, std::move(callback), std::move(callbackQueue)));
    profiler->scheduleTimer();
    return profiler;
}

DKTimeProfiler::DKTimeProfiler(std::chrono::duration<double> callbackTimeout, Callback callback,
                               DispatchQueuePtr callbackQueue)
    : m_callbackTimeout(callbackTimeout), m_callback(std::move(callback)), m_callbackQueue(std::move(callbackQueue))
{
}

DKTimeProfiler::~DKTimeProfiler()
{
    std::shared_ptr<DispatchTimer> timer;
    {
        // The timer is moved out under the lock and cancelled after it is released, so no timer
        // code runs while m_mutex is held.
        MutexLock lock(m_mutex);
        timer = std::move(m_callbackTimer);
    }
    if (timer)
        timer->cancel();
}

void DKTimeProfiler::scheduleTimer()
{
    // The timer holds the profiler weakly: the profiler's owner decides how long it collects.
    std::weak_ptr<DKTimeProfiler> weakSelf = weak_from_this();
    auto interval = std::chrono::duration_cast<DispatchTimer::Clock::duration>(m_callbackTimeout);
    DispatchQueue::main()->async([weakSelf, interval] {
        // The profiler may be gone before the main queue gets here; then no timer is made.
        auto self = weakSelf.lock();
        if (!self)
            return;
        auto timer = DispatchTimer::create(DispatchQueue::main(), interval, DispatchTimer::Repeat::repeating,
                                           [weakSelf] {
                                               if (auto profiler = weakSelf.lock())
                                                   profiler->timeoutHandler();
                                           });
        {
            MutexLock lock(self->m_mutex);
            self->m_callbackTimer = timer;
        }
        // self keeps the profiler alive to the end of this block, so the destructor cannot cancel
        // the timer between storing and resuming it.
        timer->resume();
    });
}

void DKTimeProfiler::collectMarker(std::uint64_t marker, const std::string& name)
{
    MutexLock lock(m_mutex);
    auto& event = m_eventStore[name];
    if (!event)
        event = DKTimeProfilerEvent::eventWithName(name);
    // Lock order: the event's own mutex is taken inside m_mutex.
    event->addValue(duration(marker));
}

void DKTimeProfiler::reset()
{
    MutexLock lock(m_mutex);
    m_eventStore.clear();
}

DKTimeProfiler::Events DKTimeProfiler::allEvents() const
{
    MutexLock lock(m_mutex);
    // The list is a copy in name order, but its events are shared: values collected later show up
    // in them too.
    Events events;
    events.reserve(m_eventStore.size());
    for (const auto& [name, event] : m_eventStore)
        events.push_back(event);
    return events;
}

void DKTimeProfiler::timeoutHandler()
{
    if (!m_callback || !m_callbackQueue)
        return;
    auto events = allEvents();
    // The callback and the events are captured by value, so a queued call still works after the
    // profiler is destroyed.
    m_callbackQueue->async([callback = m_callback, events = std::move(events)] { callback(events); });
}
