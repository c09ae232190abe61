#include "FileSystem/Networking/NetworkingGateway.h"

#include "CQRS/DiscardingEventStorage.h"
#include "CQRS/InMemoryRepository.h"
#include "CQRS/LocalCommandBus.h"
#include "CQRS/LocalEventBus.h"
#include "FileSystem/Networking/BackendSwitchingCommands.h"
#include "FileSystem/Networking/BackendSwitchingEvents.h"
#include "FileSystem/Networking/BackendSwitchingWorker.h"

namespace {

std::shared_ptr<cqrs::DomainBuilder> makeDomain()
{
    auto store = cqrs::EventStore::create(std::make_shared<cqrs::LocalEventBus>(),
                                          std::make_shared<cqrs::DiscardingEventStorage>(),
                                          DispatchQueue::createSerial("com.cqrs.event-publishing"));
    auto dispatcher =
        std::make_shared<cqrs::CommandDispatcher>(std::make_shared<cqrs::LocalCommandBus>(), cqrs::CommandHandlerMiddlewareList{});
    return std::make_shared<cqrs::DomainBuilder>(std::move(store), std::move(dispatcher));
}

}  // namespace

NetworkingGateway::NetworkingGateway(std::shared_ptr<VortiqDeviceRepository> repository, std::shared_ptr<Logger> logger)
    : m_domainBuilder(makeDomain()), m_repository(std::move(repository)),
      m_projector(std::make_shared<VortiqDevicesProjector>(m_repository, std::move(logger)))
{
    std::set<std::string> stored;
    if (auto devices = m_repository->findAll())
        for (const auto& device : *devices)
            stored.insert(device->deviceId());
    {
        MutexLock lock(m_mutex);
        m_recentlyDiscoveredServices = std::move(stored);
    }
    // The store follows the device events from the start.
    m_domainBuilder->registerObserver(m_projector).forEvent<VortiqDeviceDiscoveredEvent>().forEvent<VortiqDeviceLostEvent>();
}

void NetworkingGateway::registerHandlers(Handlers handlers)
{
    auto& builder = *m_domainBuilder;

    auto helper = handlers.connectionsHelper;
    auto provider = handlers.discoveredServicesProvider;
    builder
        .registerWorkerPool(cqrs::WorkerPool::create([helper, provider](const cqrs::CommandPtr&) -> cqrs::WorkerPtr {
            return std::make_shared<BackendSwitchingWorker>(helper, provider);
        }))
        .forCommand<TrySwitchBackendCommand>();

    if (!handlers.shared)
        handlers.shared = std::make_shared<BackendSwitchingAggregate::Shared>();
    auto aggregates = std::make_shared<cqrs::InMemoryRepository<std::shared_ptr<BackendSwitchingAggregate>>>();
    builder
        .registerAggregateFactory<BackendSwitchingAggregate>(
            [handlers](const std::string&) {
                return std::make_shared<BackendSwitchingAggregate>(handlers, kNetworkingBrainEntityId);
            },
            aggregates)
        .forCommand<SwitchToBackendCommand>()
        .forCommand<ReportServiceStatusChangeCommand>()
        .forCommand<RefreshAllCommand>()
        .forCommand<ReportBackendSwitchedByStrategyCommand>()
        .forCommand<ReportBackendSwitchingFailedCommand>();
}

void NetworkingGateway::didDiscover(const std::vector<VortiqDevice>& devices)
{
    std::set<std::string> listed;
    for (const auto& device : devices)
        listed.insert(device.deviceId());
    const auto& store = m_domainBuilder->eventStore();
    MutexLock lock(m_mutex);
    for (const auto& id : m_recentlyDiscoveredServices) {
        if (listed.contains(id))
            continue;
        VortiqDeviceLostEvent lost;
        lost.deviceId = id;
        store->publish(std::move(lost));
    }
    for (const auto& device : devices) {
        VortiqDeviceDiscoveredEvent discovered;
        discovered.deviceId = device.deviceId();
        discovered.ipAddress = device.ipAddress();
        discovered.deviceName = device.deviceName();
        discovered.hostname = device.hostname();
        discovered.version = device.version();
        store->publish(std::move(discovered));
    }
    m_recentlyDiscoveredServices = std::move(listed);
}

std::set<std::string> NetworkingGateway::recentlyDiscoveredServices() const
{
    MutexLock lock(m_mutex);
    return m_recentlyDiscoveredServices;
}
