// Gives every attempt a fresh "X-Orvane-Request-Id" (a random UUID), so each attempt is traceable.
#pragma once

#include "Modules/Networking/APIClient/BackendService/Middleware/BackendMiddleware.h"

// Thread-safe: stateless.
class RequestIdentificationBackendMiddleware final : public BackendMiddleware {
public:
    void willPerformRequest(OVRequest& request, ConfiguredBackendService& backend) override;
};
