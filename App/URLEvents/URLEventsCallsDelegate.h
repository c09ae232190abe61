// The IPC calls through which a later start of the application reaches the running one:
// - "urlevents_open_url" with {"secretURL": the URL} hands its URL over. The parameter's name keeps the URL
//   out of the IPC call log, since a single-sign-on return carries its code in the query. The URL is
//   handed to the listener on the main queue; the reply only says that it was taken.
// - "urlevents_reopen" with {"show": true or false}: the program was started again (from its menu entry
//   or a terminal: show; by the login item: do not). The reply comes at once, without waiting for the main
//   queue (every other call of the server waits behind this one): {"status": "accepted"} when the main
//   queue ran the delegate's own cheap probe lately and none waits there, the reopening then queued on
//   it; else {"status": "busy"}, a probe queued, nothing reopened. The later start asks again while it
//   hears "busy": a busy main queue comes to the probe and the next call is taken, a hung one never does,
//   so the later start can tell a running application from one that hangs.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "App/URLEvents/URLEventsListener.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: the application delegate (registered with the calls dispatcher for kPrefix). Queue: the server's
// callbacks queue; the listener is reached on the given queue and is held weakly.
class URLEventsCallsDelegate final : public OrvaneDriveServerDelegate {
public:
    static constexpr const char* kPrefix = "urlevents";
    static constexpr const char* kOpenURLMethod = "urlevents_open_url";
    static constexpr const char* kURLKey = "secretURL";
    static constexpr const char* kReopenMethod = "urlevents_reopen";
    static constexpr const char* kShowKey = "show";
    // How long the main queue's last run of the probe counts as a sign that it comes to its work.
    static constexpr auto kMainQueueLiveness = std::chrono::seconds(2);

    // What a reopening does on the queue, with whether to show the application (none: nothing is done,
    // the call is still answered once the queue ran it).
    using Reopen = std::function<void(bool show)>;

    URLEventsCallsDelegate(std::weak_ptr<URLEventsListener> listener, DispatchQueuePtr queue, Reopen reopen = {});

    // kOpenURLMethod with a text kURLKey: {"status": "accepted"}; kReopenMethod: {"status": "accepted"} or
    // {"status": "busy"} (a missing or non-Boolean kShowKey shows); anything else: an error.
    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>& error) override;

private:
    nlohmann::json reopen(const nlohmann::json& params);

    // What the main queue's probe found; shared with the probe blocks, which may run after the delegate went.
    struct Probe {
        Mutex mutex;
        bool waiting GUARDED_BY(mutex) = false;  // queued, not run yet
        std::optional<std::chrono::steady_clock::time_point> lastRun GUARDED_BY(mutex);
    };

    // Set once in the constructor.
    const std::weak_ptr<URLEventsListener> m_listener;
    const DispatchQueuePtr m_queue;
    const Reopen m_reopen;
    const std::shared_ptr<Probe> m_probe = std::make_shared<Probe>();
};
