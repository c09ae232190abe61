/*
 * Fetches the partner-integration definitions for a drive's user and hands them on as a JSON
 * object. The request goes through the drive's own backend, and each path ends in the completion
 * with either a body or an error.
 */
#include "Services/UIActionService/Integrations/DKPartnerIntegrationsFetcher.h"

#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"
#include "Modules/Networking/APIClient/BackendService/Requests/DeviceRequests.h"

DKPartnerIntegrationsFetcher::DKPartnerIntegrationsFetcher(std::shared_ptr<OVBackendProvider> backendProvider)
    : m_backendProvider(std::move(backendProvider))
{
}

void DKPartnerIntegrationsFetcher::fetchIntegrationsForDrive(const Drive& drive, Completion completion)
{
    auto backend = m_backendProvider ? m_backendProvider->backendForDrive(drive) : nullptr;
    // This failure is reported before the method returns, so callers must be ready for an
    // immediate completion.
    if (!drive.userId || !backend) {
        completion(std::nullopt, Error::make(kErrorDomain, -1, "The drive has no user or no backend"));
        return;
    }
    // The raw body: the JSON reading of the backend would wrap a list answer into an object.
    backend->metadata(
        std::make_shared<FetchPartnerIntegrationsRequest>(std::to_string(*drive.userId)),
        [completion](Bytes data, ResponsePtr response) {
            int status = response ? response->statusCode : 0;
            // Parsing without exceptions turns malformed text into a discarded value, which is not
            // an object and so fails the check below.
            auto body = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
            // A list sent with status 200 is refused too, and a missing response counts as status
            // 0.
            if (status != 200 || !body.is_object()) {
                completion(std::nullopt, Error::make(kErrorDomain, -2, "The integration definitions are not an object",
                                                     {{"statusCode", status}}));
                return;
            }
            completion(std::move(body), std::nullopt);
        },
        [completion](BackendError error, ResponsePtr) { completion(std::nullopt, error.toError()); });
}
