#include "App/URLEvents/URLEventsCallsDelegate.h"

namespace {
constexpr const char* kErrorDomain = "com.orvane.urlEvents";
}

URLEventsCallsDelegate::URLEventsCallsDelegate(std::weak_ptr<URLEventsListener> listener, DispatchQueuePtr queue)
    : m_listener(std::move(listener)), m_queue(std::move(queue))
{
}

std::optional<nlohmann::json> URLEventsCallsDelegate::didReceiveCall(const std::string& method,
                                                                     const nlohmann::json& params,
                                                                     std::optional<Error>& error)
{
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
