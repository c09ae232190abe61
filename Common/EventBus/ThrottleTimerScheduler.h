// Runs the one-shot timers that close throttle windows. The production scheduler runs them on a dispatch
// queue (the main queue); tests pass a scheduler driven by a manual clock.
#pragma once

#include <chrono>
#include <memory>

#include "Platform/Dispatch/DispatchWorkItem.h"

class ThrottleTimerScheduler {
public:
    using Seconds = std::chrono::duration<double>;

    virtual ~ThrottleTimerScheduler() = default;

    // Performs the item once, `delay` from now, unless it has been cancelled by then. Thread-safe.
    virtual void schedule(Seconds delay, std::shared_ptr<DispatchWorkItem> item) = 0;
};
