// The hybrid routing's own command/event domain and its door: an in-memory domain (no event history is
// kept), the device store with its projector, the backend switching worker and aggregate, and the
// device events made from each list of appliances a discovery reports.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "CQRS/DomainBuilder.h"
#include "FileSystem/Networking/BackendSwitchingAggregate.h"
#include "FileSystem/Networking/DiscoverDevices.h"
#include "FileSystem/Networking/VortiqDevicesProjector.h"
#include "Platform/Dispatch/Mutex.h"

class Logger;

// Thread-safe: all methods. m_mutex guards the ids of the last pass; it is held while a pass's events
// are queued for publishing (which calls nothing back), so two passes' events never interleave.
class NetworkingGateway final : public DevicesObserver {
public:
    using Handlers = BackendSwitchingAggregate::Collaborators;

    // `repository`: the device store (not null); its stored ids count as the last pass, and the device
    // projector keeps it in step with the device events from now on. `logger` may be null.
    NetworkingGateway(std::shared_ptr<VortiqDeviceRepository> repository, std::shared_ptr<Logger> logger);

    // Registers the switching worker pool and the switching aggregate. Once.
    void registerHandlers(Handlers handlers);
    // One discovery pass from the cloud: a lost event for each id of the last pass not listed now, then
    // a discovered event for each listed device, in list order.
    void didDiscover(const std::vector<VortiqDevice>& devices) override;

    const std::shared_ptr<cqrs::DomainBuilder>& domainBuilder() const { return m_domainBuilder; }
    const std::shared_ptr<VortiqDevicesProjector>& vortiqDevicesProjector() const { return m_projector; }
    const std::shared_ptr<VortiqDeviceRepository>& vortiqDevicesRepository() const { return m_repository; }
    std::set<std::string> recentlyDiscoveredServices() const;

private:
    // Set once in the constructor.
    const std::shared_ptr<cqrs::DomainBuilder> m_domainBuilder;
    const std::shared_ptr<VortiqDeviceRepository> m_repository;
    const std::shared_ptr<VortiqDevicesProjector> m_projector;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::set<std::string> m_recentlyDiscoveredServices GUARDED_BY(m_mutex);
};
