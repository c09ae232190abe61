// A scheduler for the listing network analytics driven by a manual clock: work "on the main run loop"
// and "in the background" runs at once on the caller's thread, and repeating timers fire when the test
// advances the clock past their due times, in time order.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "FileSystem/Diagnostics/Analytics/DKNetworkAnalyticsScheduler.h"

// Thread-safe: all methods; m_mutex guards the clock and the timers, and is not held while a handler runs.
class ManualNetworkAnalyticsScheduler final : public DKNetworkAnalyticsScheduler {
public:
    using Date = std::chrono::system_clock::time_point;

    explicit ManualNetworkAnalyticsScheduler(Date start) : m_now(start) {}

    Date now() const
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }

    Cancel startRepeatingTimer(Seconds period, std::function<void()> handler) override
    {
        std::lock_guard lock(m_mutex);
        auto id = ++m_nextId;
        auto step = std::chrono::duration_cast<Date::duration>(period);
        m_timers[id] = Timer{m_now + step, step, std::make_shared<std::function<void()>>(std::move(handler))};
        return [this, id] {
            std::lock_guard lock(m_mutex);
            m_timers.erase(id);
        };
    }
    void runOnMain(std::function<void()> task) override { task(); }
    void runInBackground(std::function<void()> task) override { task(); }

    // Moves the clock forward, firing every timer that falls due on the way (each at its due time).
    void advance(std::chrono::duration<double> by)
    {
        Date end;
        {
            std::lock_guard lock(m_mutex);
            end = m_now + std::chrono::duration_cast<Date::duration>(by);
        }
        for (int fired = 0; fired < 100000; ++fired) {
            std::shared_ptr<std::function<void()>> handler;
            {
                std::lock_guard lock(m_mutex);
                auto next = m_timers.end();
                for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
                    if (it->second.due <= end && (next == m_timers.end() || it->second.due < next->second.due))
                        next = it;
                if (next == m_timers.end())
                    break;
                m_now = next->second.due;
                next->second.due += next->second.period;
                handler = next->second.handler;
            }
            (*handler)();
        }
        std::lock_guard lock(m_mutex);
        m_now = end;
    }

    std::size_t activeTimers() const
    {
        std::lock_guard lock(m_mutex);
        return m_timers.size();
    }

private:
    struct Timer {
        Date due;
        Date::duration period;
        std::shared_ptr<std::function<void()>> handler;
    };
    mutable std::mutex m_mutex;
    Date m_now;
    int m_nextId = 0;
    std::map<int, Timer> m_timers;
};
