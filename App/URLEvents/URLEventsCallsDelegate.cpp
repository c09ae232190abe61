/*
 * Answers both URL event calls without waiting for the main queue. didReceiveCall() either queues
 * the URL for the listener or goes to reopen(), which judges the queue by the probe state it
 * shares with its queued blocks. The blocks capture copies of members, not the delegate, so they
 * may run after it is gone.
 */
#include "App/URLEvents/URLEventsCallsDelegate.h"

#include <chrono>

namespace {
constexpr const char* kErrorDomain = "com.orvane.urlEvents";
}

URLEventsCallsDelegate::URLEventsCallsDelegate(std::weak_ptr<URLEventsListener> listener, DispatchQueuePtr queue, Reopen reopen)
    : m_listener(std::move(listener)), m_queue(std::move(queue)), m_reopen(std::move(reopen))
{
}

std::optional<nlohmann::json> URLEventsCallsDelegate::didReceiveCall(const std::string& method,
                                                                     const nlohmann::json& params,
                                                                     std::optional<Error>& error)
{
    if (method == kReopenMethod)
        return reopen(params);
    if (method != kOpenURLMethod) {
        error = Error::make(kErrorDomain, 1, "Unknown URL events call");
        return std::nullopt;
    }
    auto found = params.is_object() ? params.find(kURLKey) : params.end();
    // The order matters: found is dereferenced only after it is known to point at an entry.
    if (!params.is_object() || found == params.end() || !found->is_string()) {
        error = Error::make(kErrorDomain, 2, "No URL in the call");
        return std::nullopt;
    }
    m_queue->async([listener = m_listener, url = found->get<std::string>()] {
        if (auto strong = listener.lock())
            strong->handle(url);
    });
    return nlohmann::json{{"status", "accepted"}};
}

nlohmann::json URLEventsCallsDelegate::reopen(const nlohmann::json& params)
{
    bool show = true;
    if (params.is_object()) {
        auto found = params.find(kShowKey);
        if (found != params.end() && found->is_boolean())
            show = found->get<bool>();
    }
    // Answered at once: this runs on the server's one queue, which every other call waits behind.
    bool alive = false;
    bool queueProbe = false;
    {
        // Reading and setting the state under one lock keeps two calls from both queueing a probe.
        MutexLock lock(m_probe->mutex);
        const auto now = std::chrono::steady_clock::now();
        // A probe that ran 1 s ago with none waiting gives "accepted"; one that ran 3 s ago gives
        // "busy", as does the first call, when lastRun is still empty.
        alive = !m_probe->waiting && m_probe->lastRun && now - *m_probe->lastRun < kMainQueueLiveness;
        queueProbe = !m_probe->waiting;
        m_probe->waiting = true;
    }
    if (alive) {
        m_queue->async([reopen = m_reopen, show] {
            if (reopen)
                reopen(show);
        });
    }
    // Queued behind the reopening, so on a serial queue lastRun is renewed only after that work is
    // done.
    if (queueProbe) {
        m_queue->async([probe = m_probe] {
            MutexLock lock(probe->mutex);
            probe->waiting = false;
            probe->lastRun = std::chrono::steady_clock::now();
        });
    }
    return nlohmann::json{{"status", alive ? "accepted" : "busy"}};
}
