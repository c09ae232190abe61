#include "App/URLEvents/URLEventsCallsDelegate.h"

#include <future>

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
    auto ran = std::make_shared<std::promise<void>>();
    auto done = ran->get_future();
    m_queue->async([reopen = m_reopen, show, ran] {
        if (reopen)
            reopen(show);
        ran->set_value();
    });
    // A bounded wait: the main queue never waits for this one, and a hung one must not hold it for good.
    if (done.wait_for(kReopenAnswerLimit) != std::future_status::ready)
        return nlohmann::json{{"status", "busy"}};
    return nlohmann::json{{"status", "accepted"}};
}
