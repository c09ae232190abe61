// Tells the cloud the state of an action (a wipe's "ACK"/"SUCCESS"/"FAILURE", the diagnostics' "ACK",
// the log pull's e-mail form) through the drive's own backend.
#pragma once

#include <memory>

#include "Modules/Networking/APIClient/BackendService/BackendService.h"
#include "Services/RemoteActionService/DKRemoteActionStepProtocol.h"

// Immutable; runs on its action's thread and blocks it until the request has answered.
class DKRemoteActionConfirmationStep final : public DKRemoteActionStepProtocol {
public:
    static constexpr const char* kErrorDomain = "com.orvane.remoteAction.request.confirmation";

    static std::shared_ptr<DKRemoteActionConfirmationStep> stepWithBackend(std::shared_ptr<OVBackendService> backend,
                                                                          RequestPtr request, bool ignoreNetworkFail);
    DKRemoteActionConfirmationStep(std::shared_ptr<OVBackendService> backend, RequestPtr request, bool ignoreNetworkFail);

    // ignoreNetworkFail: always success. Otherwise the backend's error, or kErrorDomain -1 "Incorrect
    // status code while calling API" for an accepted status other than 200.
    Status execute() override;
    std::string description() const override;

    const RequestPtr& request() const { return m_request; }
    bool ignoresNetworkFail() const { return m_ignoreNetworkFail; }

private:
    // Set once in the constructor.
    const std::shared_ptr<OVBackendService> m_backend;
    const RequestPtr m_request;
    const bool m_ignoreNetworkFail;
};
