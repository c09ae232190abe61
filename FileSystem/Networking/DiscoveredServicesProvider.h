// The daemon's one store of the known backends with their status, latency and failed checks in a row:
// the discovery merges whole lists, the switching domain records single statuses, the strategies read it
// and observers hear of every change.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileSystem/Networking/DiscoveredService.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Thread-safe: everything runs on "com.orvane.discovery.servicesProvider"; reads wait for it, writes do
// not. Observers are called on that queue and must not read the provider synchronously.
class DiscoveredServicesProvider {
public:
    using Observer = std::function<void(const std::vector<DiscoveredService>& services)>;

    DiscoveredServicesProvider();

    // Every stored service, in no defined order.
    std::vector<DiscoveredService> services() const;
    // undetermined / 0 for an identifier not stored.
    ServiceStatus statusForService(const std::string& identifier) const;
    long failuresForService(const std::string& identifier) const;
    // The backend of the stored service with that identifier.
    std::shared_ptr<ConfiguredBackendService> backend(const std::string& identifier) const;

    // Replaces the stored list by this one; a service already known keeps its status, latency and
    // failures. Returns at once.
    void updateWithServices(std::vector<DiscoveredService> services);
    // Records the status of a stored service (failures count up below online, back to 0 at online or
    // offline). Returns at once; observers hear of it even for an unknown identifier.
    void updateWithStatus(ServiceStatus status, const std::string& identifier);
    void addObserver(Observer observer);

private:
    std::vector<DiscoveredService> servicesOnQueue() const;
    void notifyOnQueue() const;

    // Touched only on m_syncQueue (declared first so the queue, which drains on destruction, goes first).
    std::map<std::string, DiscoveredService> m_servicesById;
    std::vector<Observer> m_observers;
    // Set once in the constructor.
    const DispatchQueuePtr m_syncQueue;
};

using OVDiscoveredServicesProvider = DiscoveredServicesProvider;
