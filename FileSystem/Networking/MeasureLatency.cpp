/*
 * Pings each available service and attaches the average response time to it. An inner group counts
 * one backend's pings; when they have all ended, the average is fetched and stored on the serial
 * queue. The outer group counts backends and releases the final step on that queue, where averages
 * are matched to services by backend identifier.
 */
#include "FileSystem/Networking/MeasureLatency.h"

#include <map>

#include "Common/Logger/Logger.h"
#include "FileSystem/Networking/VortiqPingRequest.h"
#include "Modules/Networking/APIClient/Helpers/AverageCounter.h"
#include "Platform/Dispatch/DispatchGroup.h"

MeasureLatency::MeasureLatency(std::shared_ptr<Logger> logger, DispatchQueuePtr serialQueue,
                               std::shared_ptr<ConnectionsHelper> connectionsHelper)
    : m_logger(std::move(logger)), m_serialQueue(std::move(serialQueue)),
      m_connectionsHelper(std::move(connectionsHelper))
{
}

void MeasureLatency::perform(std::vector<DiscoveredService> services, Completion completion) const
{
    auto outer = DispatchGroup::create();
    // Touched only on m_serialQueue.
    auto averages = std::make_shared<std::map<std::string, double>>();
    auto helper = m_connectionsHelper;
    auto serialQueue = m_serialQueue;
    for (const auto& service : services) {
        if (!isAvailable(service.status))
            continue;
        auto backend = service.backend;
        // Left only after this backend's average is stored, so the final step cannot run too
        // early. If no service is available, nothing enters and the final step runs straight away.
        outer->enter();
        auto inner = DispatchGroup::create();
        backend->metaRequestAverageCounter().reset();
        for (int ping = 0; ping < kPingsPerBackend; ++ping) {
            inner->enter();
            // Success and failure both leave the group; a ping that did not would keep the
            // completion from being called.
            backend->metadata(
                std::make_shared<VortiqPingRequest>(helper->configuration()->connectionTimeout()),
                [inner](Bytes, ResponsePtr) { inner->leave(); }, [inner](BackendError, ResponsePtr) { inner->leave(); });
        }
        inner->notify(DispatchQueue::global(), [=] {
            // This callback borrows the captures by reference and so relies on running before
            // averageResponseTime returns; the queued task copies them.
            helper->averageResponseTime(backend, [&](double average) {
                serialQueue->async([=] {
                    (*averages)[backend->identifier()] = average;
                    outer->leave();
                });
            });
        });
    }
    outer->notify(serialQueue, [services = std::move(services), averages, logger = m_logger, completion]() mutable {
        if (logger) {
            nlohmann::json table = nlohmann::json::object();
            for (const auto& [identifier, average] : *averages)
                table[identifier] = average;
            logger->info("Services average response time", table);
        }
        for (auto& service : services) {
            // A service that was not pinged has no entry and loses any latency it came in with.
            auto found = averages->find(service.backend->identifier());
            service.latency = found == averages->end() ? std::optional<double>() : std::optional<double>(found->second);
        }
        completion(std::move(services));
    });
}
