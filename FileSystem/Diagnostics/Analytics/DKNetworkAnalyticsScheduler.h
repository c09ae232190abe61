// Where the listing network analytics runs its timers and its deferred work: the main run loop and a
// global queue in the daemon; tests give a scheduler driven by a manual clock.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchTimer.h"

// Thread-safe: all methods.
class DKNetworkAnalyticsScheduler {
public:
    using Seconds = std::chrono::duration<double>;
    // Stops the timer; callable from the timer's own handler.
    using Cancel = std::function<void()>;

    virtual ~DKNetworkAnalyticsScheduler() = default;
    // Runs `handler` every `period` (first run one period from now) until cancelled.
    virtual Cancel startRepeatingTimer(Seconds period, std::function<void()> handler) = 0;
    // Runs the task on the timers' thread (the main run loop).
    virtual void runOnMain(std::function<void()> task) = 0;
    // Runs the task on a global queue.
    virtual void runInBackground(std::function<void()> task) = 0;
};

// Timers on the main queue, background work on the global queue.
class DispatchNetworkAnalyticsScheduler final : public DKNetworkAnalyticsScheduler {
public:
    Cancel startRepeatingTimer(Seconds period, std::function<void()> handler) override
    {
        auto timer = DispatchTimer::create(DispatchQueue::main(),
                                           std::chrono::duration_cast<DispatchTimer::Clock::duration>(period),
                                           DispatchTimer::Repeat::repeating, std::move(handler));
        timer->resume();
        return [timer] { timer->cancel(); };
    }
    void runOnMain(std::function<void()> task) override { DispatchQueue::main()->async(std::move(task)); }
    void runInBackground(std::function<void()> task) override { DispatchQueue::global()->async(std::move(task)); }
};
