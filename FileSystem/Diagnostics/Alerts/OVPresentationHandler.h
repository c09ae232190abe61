// Shows the daemon's alerts: each message provider passes the throttling policy and then goes to the
// application (the daemon has no windows; the application runs the alert). A message that arrives within
// the quiet period after the last one shown is dropped, not queued, so a burst of refusals (a file manager
// retrying, a folder copied file by file) shows one alert. The policy is the application's
// (Components/Alerts); unlike the application's view presenter, the handler presents on the caller's
// thread at once and answers whether it did.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

#include "Components/Alerts/MessageProvider.h"
#include "Components/Alerts/ThrottledPresentationPolicy.h"
#include "Platform/Dispatch/Mutex.h"

namespace daemonalerts {

// Thread-safe: runWithMessageProvider may be called from any thread (the file systems' request threads);
// the policy is asked under m_mutex and `present` is called after the lock is released, on the caller's
// thread; it must not block (the daemon's IPC client queues the request).
class OVPresentationHandler {
public:
    using Present = std::function<void(const MessageProvider& message)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds kDaemonThrottleTimeInterval{5};  // one alert per burst of refusals

    // A zero interval never drops a message. `clock` defaults to the steady clock (tests pass their own).
    OVPresentationHandler(Present present, std::chrono::steady_clock::duration throttleTimeInterval, Clock clock = {});

    // Shows the message unless the policy drops it; answers whether it went to `present`.
    bool runWithMessageProvider(const MessageProvider& message);

private:
    // Set once in the constructor.
    const Present m_present;
    const Clock m_clock;

    // Guarded by m_mutex.
    Mutex m_mutex;
    std::optional<ThrottledPresentationPolicy> m_policy GUARDED_BY(m_mutex);
};

}  // namespace daemonalerts
