// Adds "X-Orvane-Lock-Token" to every request that modifies a file (upload, chunk, move, delete) whose
// lock this client holds. It never waits for the service: an uncached status counts as unlocked, and
// with the service unreachable there is no token.
#pragma once

#include <memory>

#include "FileSystem/Transfers/Locking/OVLockingGateway.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/BackendDispatcherMiddleware.h"

// Thread-safe: only reads from the gateway. Holds the gateway weakly: the gateway's engine sends its
// requests through the dispatcher that holds this middleware, and a strong reference would keep both
// alive for ever; once the gateway is gone no header is added.
class LockTokenBackendDispatcherMiddleware final : public BackendDispatcherMiddleware {
public:
    static constexpr const char* kHeader = "X-Orvane-Lock-Token";

    explicit LockTokenBackendDispatcherMiddleware(std::weak_ptr<OVLockingGateway> lockingGateway)
        : m_lockingGateway(std::move(lockingGateway))
    {
    }

    void willPerformRequest(OVRequest& request, ConfiguredBackendService& backend) override;

private:
    // Set once in the constructor.
    const std::weak_ptr<OVLockingGateway> m_lockingGateway;
};
