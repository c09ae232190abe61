// One thread that fires deadline-ordered callbacks; the base of after() and DispatchTimer. Callbacks run
// on the service's thread and must only hand work to a queue.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include "Platform/Dispatch/Mutex.h"

class DispatchTimerService {
public:
    using Clock = std::chrono::steady_clock;
    using Token = std::uint64_t;

    static DispatchTimerService& shared();

    // Thread-safe: all methods.
    Token schedule(Clock::time_point deadline, std::function<void()> callback);
    // Removes a callback that has not fired; false when it already fired or was unknown.
    bool cancel(Token token);

private:
    DispatchTimerService() = default;
    void run();

    Mutex m_mutex;
    std::condition_variable_any m_changed;
    std::map<std::pair<Clock::time_point, Token>, std::function<void()>> m_pending GUARDED_BY(m_mutex);
    std::map<Token, Clock::time_point> m_deadlines GUARDED_BY(m_mutex);
    Token m_nextToken GUARDED_BY(m_mutex) = 1;
    bool m_started GUARDED_BY(m_mutex) = false;
};
