// A link of the backend dispatcher's chain: sees every request the daemon performs and the backend
// chosen for it, after the choice and before the backend runs it. It may add headers; it cannot fail,
// stop or delay a request.
#pragma once

#include <memory>

#include "Modules/Networking/APIClient/BackendService/BackendService.h"

// Runs on the thread that performs the request, on many threads at once: implementations are thread-safe.
class BackendDispatcherMiddleware {
public:
    virtual ~BackendDispatcherMiddleware() = default;
    // request: the request about to be performed (an upload request too); backend: the backend chosen
    // for it, which performs it right after the chain.
    virtual void willPerformRequest(OVRequest& request, ConfiguredBackendService& backend) = 0;
};

using BackendDispatcherMiddlewarePtr = std::shared_ptr<BackendDispatcherMiddleware>;
