// Shows the daemon's alerts: each message provider passes the throttling policy and then goes to the
// application (the daemon has no windows; the application runs the alert). A message that arrives within
// the quiet period after the last one shown is dropped, not queued, so a burst of refusals (a file manager
// retrying, a folder copied file by file) shows one alert.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

#include "FileSystem/Diagnostics/Alerts/OVMessageProvider.h"
#include "Platform/Dispatch/Mutex.h"

namespace daemonalerts {

// Allows a message when none was allowed yet or when more than the interval passed since the last one
// allowed. Thread: guarded by its owner's lock.
class ThrottledPresentationPolicy {
public:
    explicit ThrottledPresentationPolicy(std::chrono::steady_clock::duration throttleTimeInterval)
        : m_throttleTimeInterval(throttleTimeInterval)
    {
    }
    bool shouldPresent(std::chrono::steady_clock::time_point now);

private:
    const std::chrono::steady_clock::duration m_throttleTimeInterval;
    std::optional<std::chrono::steady_clock::time_point> m_lastShownDate;
};

// Thread-safe: runWithMessageProvider may be called from any thread (the file systems' request threads);
// the policy is asked under m_mutex and `present` is called after the lock is released, on the caller's
// thread; it must not block (the daemon's IPC client queues the request).
class OVPresentationHandler {
public:
    using Present = std::function<void(const OVMessageProvider& message)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds kDaemonThrottleTimeInterval{5};  // one alert per burst of refusals

    // A zero interval never drops a message. `clock` defaults to the steady clock (tests pass their own).
    OVPresentationHandler(Present present, std::chrono::steady_clock::duration throttleTimeInterval, Clock clock = {});

    // Shows the message unless the policy drops it; answers whether it went to `present`.
    bool runWithMessageProvider(const OVMessageProvider& message);

private:
    // Set once in the constructor.
    const Present m_present;
    const Clock m_clock;

    // Guarded by m_mutex.
    Mutex m_mutex;
    std::optional<ThrottledPresentationPolicy> m_policy GUARDED_BY(m_mutex);
};

}  // namespace daemonalerts
