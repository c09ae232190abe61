/*
 * Keeps the known backends in a map keyed by identifier and takes each access through one serial
 * queue. The public reads copy a value out inside a synchronous block, while the updates are
 * queued and return at once, so a read sees the updates its own thread queued before it. Both
 * updates change the map first and then pass a copy of the list to the observers, still on the
 * queue.
 */
#include "FileSystem/Networking/DiscoveredServicesProvider.h"

DiscoveredServicesProvider::DiscoveredServicesProvider()
    : m_servicesById(), m_observers(), m_syncQueue(DispatchQueue::createSerial("com.orvane.discovery.servicesProvider"))
{
}

std::vector<DiscoveredService> DiscoveredServicesProvider::servicesOnQueue() const
{
    std::vector<DiscoveredService> services;
    for (const auto& [identifier, service] : m_servicesById)
        services.push_back(service);
    return services;
}

void DiscoveredServicesProvider::notifyOnQueue() const
{
    // The OnQueue form is needed here: services() would wait for the very queue this runs on.
    for (const auto& observer : m_observers)
        observer(servicesOnQueue());
}

std::vector<DiscoveredService> DiscoveredServicesProvider::services() const
{
    std::vector<DiscoveredService> services;
    m_syncQueue->sync([&] { services = servicesOnQueue(); });
    return services;
}

ServiceStatus DiscoveredServicesProvider::statusForService(const std::string& identifier) const
{
    ServiceStatus status = ServiceStatus::undetermined;
    m_syncQueue->sync([&] {
        if (auto found = m_servicesById.find(identifier); found != m_servicesById.end())
            status = found->second.status;
    });
    return status;
}

long DiscoveredServicesProvider::failuresForService(const std::string& identifier) const
{
    long failures = 0;
    m_syncQueue->sync([&] {
        if (auto found = m_servicesById.find(identifier); found != m_servicesById.end())
            failures = found->second.failures;
    });
    return failures;
}

std::shared_ptr<ConfiguredBackendService> DiscoveredServicesProvider::backend(const std::string& identifier) const
{
    std::shared_ptr<ConfiguredBackendService> backend;
    m_syncQueue->sync([&] {
        if (auto found = m_servicesById.find(identifier); found != m_servicesById.end())
            backend = found->second.backend;
    });
    return backend;
}

void DiscoveredServicesProvider::updateWithServices(std::vector<DiscoveredService> services)
{
    m_syncQueue->async([this, services = std::move(services)] {
        std::map<std::string, DiscoveredService> merged;
        for (const auto& service : services)
            merged.insert_or_assign(service.backend->identifier(), service);
        // A known service keeps its whole stored record, backend object included, so the incoming
        // status counts only for new ones. With A (2 failures) and B stored, a list of A and C
        // leaves A at 2, adds C as given and drops B.
        for (auto& [identifier, service] : merged)
            if (auto known = m_servicesById.find(identifier); known != m_servicesById.end())
                service = known->second;
        m_servicesById = std::move(merged);
        notifyOnQueue();
    });
}

void DiscoveredServicesProvider::updateWithStatus(ServiceStatus status, const std::string& identifier)
{
    m_syncQueue->async([this, status, identifier] {
        if (auto found = m_servicesById.find(identifier); found != m_servicesById.end()) {
            found->second.status = status;
            found->second.failures = isAvailable(status) ? 0 : found->second.failures + 1;
        }
        notifyOnQueue();
    });
}

void DiscoveredServicesProvider::addObserver(Observer observer)
{
    // The observer hears only of updates queued after this; the present list is not sent to it.
    m_syncQueue->async([this, observer = std::move(observer)]() mutable { m_observers.push_back(std::move(observer)); });
}
