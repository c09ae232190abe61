/*
 * Judges a backend's health from one ping and reduces the outcome to a ServiceStatus.
 * checkHealth() first turns away appliances that fail version validation, then sends the ping and
 * passes its answer to statusOfAnswer() or its error to statusOfFailure(). Those two are static
 * and depend only on their arguments. The completion is called through the given queue on each of
 * the three paths, so it must not be expected to have run when checkHealth() returns.
 */
#include "FileSystem/Networking/ConnectionsHelper.h"

#include "Common/Logger/Logger.h"
#include "FileSystem/Networking/VortiqPingRequest.h"
#include "Modules/Networking/APIClient/Helpers/AverageCounter.h"

namespace {

constexpr int kCancelledErrorCode = -999;  // the request was cancelled

// The list has gaps: 503 and 522 are known, but 521 is not, so statusOfFailure() reports 521 as
// unreachable rather than unhealthy.
bool isKnownServerError(int status)
{
    return (status >= 500 && status <= 511) || status == 522 || status == 598 || status == 599;
}

}  // namespace

ConnectionsHelper::ConnectionsHelper(std::shared_ptr<ConnectivityConfiguration> configuration,
                                     VortiqVersionValidator validator, std::shared_ptr<Logger> logger)
    : m_configuration(std::move(configuration)), m_validator(validator), m_logger(std::move(logger))
{
}

ServiceStatus ConnectionsHelper::statusOfAnswer(const URLResponse* response)
{
    // The null test must stay first, since the others read through the pointer. 209 still passes,
    // 210 is unhealthy.
    if (!response || !response->isHTTP || response->statusCode < 200 || response->statusCode > 209)
        return ServiceStatus::unhealthy;
    // The mode counts only after a good status code. Any value other than the two below means
    // online.
    auto mode = response->value("X-Vortiq-Mode");
    if (mode == "offline")
        return ServiceStatus::offline;
    if (mode == "out_of_order")
        return ServiceStatus::unhealthy;
    return ServiceStatus::online;
}

ServiceStatus ConnectionsHelper::statusOfFailure(int errorCode, const URLResponse* response)
{
    // Tested before the response, because a cancelled ping says nothing about the backend: even
    // with a 503 attached the result is undetermined.
    if (errorCode == kCancelledErrorCode)
        return ServiceStatus::undetermined;
    if (response && response->isHTTP && isKnownServerError(response->statusCode))
        return ServiceStatus::unhealthy;
    return ServiceStatus::unreachable;
}

URLSessionTaskPtr ConnectionsHelper::checkHealth(const Backend& backend, const DispatchQueuePtr& queue,
                                                 std::function<void(ServiceStatus status)> completion) const
{
    const auto& configuration = backend->configuration();
    if (configuration->type() == BackendType::appliance) {
        // validate() yields a reason only when it refuses the version. Backends of other types
        // skip this test.
        if (auto reason = m_validator.validate(configuration->version())) {
            if (m_logger)
                m_logger->error("Vortiq version is unsupported: " + reason->errorDescription());
            queue->async([completion = std::move(completion)] { completion(ServiceStatus::unsupported); });
            return nullptr;
        }
    }
    // Both callbacks need the completion. Moving it into the first would leave the second with an
    // empty function, so they share one.
    auto shared = std::make_shared<std::function<void(ServiceStatus)>>(std::move(completion));
    // The time-out is read for each check, so a changed setting applies from the next ping.
    auto request = std::make_shared<VortiqPingRequest>(m_configuration->connectionTimeout());
    return backend->metadata(
        request,
        [queue, shared](Bytes, ResponsePtr response) {
            // The status is worked out here and only that value travels to the queue, so the
            // response need not be kept alive.
            auto status = statusOfAnswer(response.get());
            queue->async([shared, status] { (*shared)(status); });
        },
        [queue, shared](BackendError error, ResponsePtr response) {
            auto status = statusOfFailure(error.code(), response.get());
            queue->async([shared, status] { (*shared)(status); });
        });
}

void ConnectionsHelper::averageResponseTime(const Backend& backend,
                                            const std::function<void(double average)>& completion) const
{
    completion(backend->metaRequestAverageCounter().average());
}
