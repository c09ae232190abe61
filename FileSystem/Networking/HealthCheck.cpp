/*
 * Asks all backends for their health in parallel and gathers the answers in one table per call,
 * keyed by identifier. A dispatch group counts the open checks: each backend enters once and
 * leaves once, after its final status is written. When the count is back to zero, the services are
 * built from the table and handed to the completion.
 */
#include "FileSystem/Networking/HealthCheck.h"

#include <map>

#include "Common/Logger/Logger.h"
#include "FileSystem/Networking/NetworkAdapter.h"
#include "Platform/Dispatch/DispatchGroup.h"

namespace {

// Just these two statuses lead to the second try and, after it, back to the host name; any other
// counts as an answer.
bool answeredNot(ServiceStatus status)
{
    return status == ServiceStatus::undetermined || status == ServiceStatus::unreachable;
}

}  // namespace

HealthCheck::HealthCheck(std::shared_ptr<Logger> logger, DispatchQueuePtr serialQueue, DispatchQueuePtr callbackQueue,
                         std::shared_ptr<ConnectionsHelper> connectionsHelper)
    : m_logger(std::move(logger)), m_serialQueue(std::move(serialQueue)), m_callbackQueue(std::move(callbackQueue)),
      m_connectionsHelper(std::move(connectionsHelper))
{
}

void HealthCheck::perform(std::vector<ConnectionsHelper::Backend> backends, Completion completion) const
{
    auto group = DispatchGroup::create();
    // Touched only on m_serialQueue.
    auto statuses = std::make_shared<std::map<std::string, ServiceStatus>>();
    // The members are copied so that the callbacks do not need this object, which may be gone
    // before they run.
    auto logger = m_logger;
    auto helper = m_connectionsHelper;
    auto serialQueue = m_serialQueue;
    auto record = [statuses, logger, group](const ConnectionsHelper::Backend& backend, ServiceStatus status) {
        (*statuses)[backend->identifier()] = status;
        if (logger)
            logger->info("Device (" + backend->identifier() + " status is: " + toString(status));
        // Needed on each path that ends a check; a missed leave would hold back the completion for
        // good.
        group->leave();
    };
    for (const auto& backend : backends) {
        group->enter();
        helper->checkHealth(backend, serialQueue, [=](ServiceStatus first) {
            const auto& configuration = backend->configuration();
            // An address that is not an IP literal is never used in place of the host name.
            if (!answeredNot(first) || configuration->type() != BackendType::appliance ||
                !IPAddressFactory::make(configuration->ipAddress())) {
                record(backend, first);
                return;
            }
            // An appliance first unreachable and then online by IP stays ipBased and is recorded
            // as online. If it is unreachable again, it goes back to domainBased and is recorded
            // as unreachable.
            configuration->setConnectionType(BackendConfiguration::ConnectionType::ipBased);
            helper->checkHealth(backend, serialQueue, [=](ServiceStatus second) {
                if (answeredNot(second))
                    backend->configuration()->setConnectionType(BackendConfiguration::ConnectionType::domainBased);
                record(backend, second);
            });
        });
    }
    // The table is written on the serial queue: build the services there, complete on the callback queue.
    group->notify(serialQueue, [backends = std::move(backends), statuses, callbackQueue = m_callbackQueue, completion] {
        std::vector<DiscoveredService> services;
        services.reserve(backends.size());
        for (const auto& backend : backends) {
            // Two backends with one identifier share an entry, so both get the status written
            // last.
            auto found = statuses->find(backend->identifier());
            services.emplace_back(backend, found == statuses->end() ? ServiceStatus::undetermined : found->second);
        }
        callbackQueue->async([services = std::move(services), completion]() mutable { completion(std::move(services)); });
    });
}
