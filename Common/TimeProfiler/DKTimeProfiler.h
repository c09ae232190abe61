// Measures elapsed times on a monotonic clock that does not advance while the machine sleeps, and
// collects them per name. The class functions give the application its start-up time; an instance
// hands all its events to a callback at a fixed interval (the daemons' profilers).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Common/TimeProfiler/DKTimeProfilerEvent.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

class DispatchTimer;

// Thread-safe: all methods (m_mutex guards the event store). The timer fires on the main queue and the
// callback runs on the callback queue. The timer repeats until the profiler is destroyed.
class DKTimeProfiler : public std::enable_shared_from_this<DKTimeProfiler> {
public:
    using Events = std::vector<std::shared_ptr<DKTimeProfilerEvent>>;
    using Callback = std::function<void(const Events& events)>;

    // Nanoseconds of CLOCK_MONOTONIC (which stops while the machine is suspended).
    static std::uint64_t marker();
    // Nanoseconds since the marker.
    static std::uint64_t duration(std::uint64_t marker);

    // The repeating timer is scheduled on the main queue (asynchronously).
    static std::shared_ptr<DKTimeProfiler> profilerWithCallbackTimeout(std::chrono::duration<double> callbackTimeout,
                                                                       Callback callback,
                                                                       DispatchQueuePtr callbackQueue);
    ~DKTimeProfiler();

    // Adds the duration since the marker to the event of that name (made when missing).
    void collectMarker(std::uint64_t marker, const std::string& name);
    // Forgets all events; events handed out before stay valid and are no longer collected into.
    void reset();
    Events allEvents() const;

    // The timer's action: hands allEvents() to the callback on the callback queue.
    void timeoutHandler();

private:
    DKTimeProfiler(std::chrono::duration<double> callbackTimeout, Callback callback, DispatchQueuePtr callbackQueue);
    void scheduleTimer();

    // Set once in the constructor.
    const std::chrono::duration<double> m_callbackTimeout;
    const Callback m_callback;
    const DispatchQueuePtr m_callbackQueue;
    mutable Mutex m_mutex;
    std::map<std::string, std::shared_ptr<DKTimeProfilerEvent>> m_eventStore GUARDED_BY(m_mutex);
    std::shared_ptr<DispatchTimer> m_callbackTimer GUARDED_BY(m_mutex);
};
