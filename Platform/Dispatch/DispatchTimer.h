// A repeating (or one-shot) timer whose handler runs on a queue. Starts suspended: call resume().
// Cancelling (also by destruction) stops further runs and waits for a run in progress, so once cancel()
// returns the handler neither runs nor will run (called from the handler itself, it does not wait).
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "Platform/Dispatch/DispatchQueue.h"

class DispatchTimer : public std::enable_shared_from_this<DispatchTimer> {
public:
    using Clock = std::chrono::steady_clock;
    enum class Repeat { once, repeating };

    // First run after `interval` from resume(), then every `interval` when repeating.
    static std::shared_ptr<DispatchTimer> create(DispatchQueuePtr queue, Clock::duration interval,
                                                 Repeat repeat, std::function<void()> handler);
    ~DispatchTimer();

    // Thread-safe: all methods.
    void resume();
    void cancel();
    bool isCancelled() const;
    // Moves the next run to `interval` from now.
    void reschedule(Clock::duration interval);

    struct State;

private:
    explicit DispatchTimer(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

using DispatchTimerPtr = std::shared_ptr<DispatchTimer>;
