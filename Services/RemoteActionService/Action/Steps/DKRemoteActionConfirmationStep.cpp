#include "Services/RemoteActionService/Action/Steps/DKRemoteActionConfirmationStep.h"

#include "Platform/Dispatch/DispatchSemaphore.h"

std::shared_ptr<DKRemoteActionConfirmationStep> DKRemoteActionConfirmationStep::stepWithBackend(
    std::shared_ptr<OVBackendService> backend, RequestPtr request, bool ignoreNetworkFail)
{
    return std::make_shared<DKRemoteActionConfirmationStep>(std::move(backend), std::move(request), ignoreNetworkFail);
}

DKRemoteActionConfirmationStep::DKRemoteActionConfirmationStep(std::shared_ptr<OVBackendService> backend,
                                                               RequestPtr request, bool ignoreNetworkFail)
    : m_backend(std::move(backend)), m_request(std::move(request)), m_ignoreNetworkFail(ignoreNetworkFail)
{
}

std::string DKRemoteActionConfirmationStep::description() const
{
    return "DKRemoteActionConfirmationStep " + (m_request ? m_request->endpoint() : std::string());
}

Status DKRemoteActionConfirmationStep::execute()
{
    std::optional<Error> error;
    if (!m_backend || !m_request) {
        error = Error::make(kErrorDomain, -1, "No backend for the confirmation");
    } else {
        auto done = std::make_shared<DispatchSemaphore>();
        auto outcome = std::make_shared<std::optional<Error>>();
        std::string endpoint = m_request->endpoint();
        m_backend->metadata(
            m_request,
            [done, outcome, endpoint](Bytes, ResponsePtr response) {
                if (response && response->statusCode != 200)
                    *outcome = Error::make(kErrorDomain, -1, "Incorrect status code while calling API",
                                           {{"endpoint", endpoint}, {"statusCode", response->statusCode}});
                done->signal();
            },
            [done, outcome](BackendError backendError, ResponsePtr) {
                *outcome = backendError.toError();
                done->signal();
            });
        done->wait();
        error = *outcome;
    }
    if (m_ignoreNetworkFail || !error)
        return {};
    return makeUnexpected(std::move(*error));
}
