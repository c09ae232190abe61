// A link of a backend's middleware chain: watches every attempt and amends requests only through their
// headers (and, for the proxy middleware, the backend's proxy). It cannot fail, stop or delay a request.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Modules/Networking/APIClient/BackendService/BackendService.h"

// Middleware keep no mutable state, so one instance serves concurrent requests: thread-safe.
class BackendMiddleware {
public:
    virtual ~BackendMiddleware() = default;
    // Before each attempt, before the URL request is built; on the thread that starts the attempt.
    virtual void willPerformRequest(OVRequest& request, ConfiguredBackendService& backend) {}
    // Once per finished call, before the caller's callback. error: null on success.
    virtual void didPerformRequest(OVRequest& request, const BackendError* error, const URLResponse* response) {}
    // After the JSON parse step of JSON calls. error: the parse failure, null on success.
    virtual void didParseResponse(OVRequest& request, const BackendError* error) {}
    // After a retried attempt was started. error: the transport error of the failed attempt, if any.
    virtual void didPerformRetry(OVRequest& request, const Error* error, const URLResponse* response) {}
};

using BackendMiddlewarePtr = std::shared_ptr<BackendMiddleware>;

// The ordered chain; filled while a backend is built, read-only afterwards.
template <typename Element>
class MiddlewareRegistry {
public:
    void append(std::shared_ptr<Element> element) { m_middleware.push_back(std::move(element)); }
    const std::vector<std::shared_ptr<Element>>& middleware() const { return m_middleware; }

    template <typename Function>
    void forEach(Function&& function) const
    {
        for (const auto& element : m_middleware)
            function(*element);
    }

private:
    std::vector<std::shared_ptr<Element>> m_middleware;
};
