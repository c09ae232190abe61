#include "FileSystem/Networking/BackendSwitchingAggregate.h"

#include "FileSystem/Networking/BackendSwitchingCommands.h"
#include "FileSystem/Networking/BackendSwitchingEvents.h"
#include "FileSystem/Networking/FixedBackendDispatcherStrategy.h"

namespace {

bool isOnline(ServiceStatus status) { return status == ServiceStatus::online; }

bool isUnknownOrFailing(ServiceStatus status)
{
    return status == ServiceStatus::undetermined || status == ServiceStatus::unreachable ||
           status == ServiceStatus::unhealthy;
}

}  // namespace

BackendSwitchingAggregate::BackendSwitchingAggregate(Collaborators collaborators, std::string id)
    : m_collaborators(std::move(collaborators)), m_id(std::move(id))
{
}

Status BackendSwitchingAggregate::handle(const cqrs::CommandPtr& command, const Publisher& publisher)
{
    MutexLock lock(m_collaborators.shared->commandMutex);
    auto& provider = *m_collaborators.discoveredServicesProvider;
    if (const auto* report = command->as<ReportServiceStatusChangeCommand>()) {
        if (!provider.backend(report->backendIdentifier))
            return {};
        provider.updateWithStatus(report->status, report->backendIdentifier);
        publishConnectionState(publisher);
    } else if (const auto* switchTo = command->as<SwitchToBackendCommand>()) {
        if (!isAvailable(switchTo->status))
            return {};
        auto backend = provider.backend(switchTo->backendIdentifier);
        if (!backend)
            return {};
        provider.updateWithStatus(switchTo->status, switchTo->backendIdentifier);
        fixStrategyOn(backend);
        publishConnectionState(publisher);
    } else if (const auto* switched = command->as<ReportBackendSwitchedByStrategyCommand>()) {
        auto backend = provider.backend(switched->backendIdentifier);
        if (!backend)
            return {};
        if (backend->configuration()->type() == BackendType::appliance)
            m_collaborators.strategiesSupervisor->use(std::make_shared<FixedBackendDispatcherStrategy>(backend), false);
        BackendSwitchedEvent event;
        event.backendIdentifier = backend->identifier();
        event.serviceStatus = provider.statusForService(switched->backendIdentifier);
        (void)publisher(std::make_shared<const BackendSwitchedEvent>(std::move(event)));
        publishConnectionState(publisher);
    } else if (const auto* failed = command->as<ReportBackendSwitchingFailedCommand>()) {
        BackendSwitchingFailedEvent event;
        event.backendIdentifier = failed->backendIdentifier;
        (void)publisher(std::make_shared<const BackendSwitchingFailedEvent>(std::move(event)));
    } else if (command->as<RefreshAllCommand>()) {
        refreshAll();
    }
    return {};
}

void BackendSwitchingAggregate::publishConnectionState(const Publisher& publisher)
{
    auto& provider = *m_collaborators.discoveredServicesProvider;
    auto& supervisor = *m_collaborators.strategiesSupervisor;
    auto chosen = supervisor.chosenBackend();
    ServiceStatus chosenStatus = provider.statusForService(chosen->identifier());
    BackendType type = chosen->configuration()->type();
    auto cloud = cloudService();
    if (!cloud)
        return;
    ServiceStatus cloudStatus = provider.statusForService(cloud->identifier());

    ConnectionState state;
    if (type == BackendType::cloud) {
        if (isOnline(chosenStatus) && isOnline(cloudStatus)) {
            state = ConnectionState::connected;
        } else {
            if (anyService(isAvailable))
                refreshAll();
            auto failures = provider.failuresForService(supervisor.chosenBackend()->identifier());
            state = failures >= m_collaborators.connectionsHelper->configuration()->connectionFailures()
                        ? ConnectionState::disconnected
                        : ConnectionState::connected;
        }
    } else if (isUnknownOrFailing(cloudStatus)) {
        if (chosenStatus == ServiceStatus::online) {
            state = ConnectionState::vortiqConnected;
        } else if (chosenStatus == ServiceStatus::offline) {
            if (anyService(isOnline))
                refreshAll();
            state = ConnectionState::vortiqLimitedAccess;
        } else {
            fixStrategyOn(cloud);
            refreshAll();
            state = ConnectionState::disconnected;
        }
    } else if (cloudStatus == ServiceStatus::online) {
        if (chosenStatus == ServiceStatus::online) {
            state = ConnectionState::vortiqConnected;
        } else {
            fixStrategyOn(cloud);
            refreshAll();
            state = ConnectionState::connected;
        }
    } else {
        fixStrategyOn(cloud);
        refreshAll();
        state = ConnectionState::disconnected;
    }

    ConnectionStateUpdatedEvent event;
    event.connectionState = state;
    event.currentBackendId = supervisor.chosenBackend()->identifier();
    event.currentBackendType = type;
    (void)publisher(std::make_shared<const ConnectionStateUpdatedEvent>(std::move(event)));
}

void BackendSwitchingAggregate::refreshAll()
{
    auto& mainStrategy = *m_collaborators.mainStrategy;
    m_collaborators.strategiesSupervisor->use(m_collaborators.mainStrategy, false);
    if (mainStrategy.sticksToVortiq()) {
        mainStrategy.setSticksToVortiq(false);
        mainStrategy.rebuildChain();
    }
    // A refresh already under way gives the answer this one would.
    if (m_collaborators.shared->refreshing.exchange(true))
        return;
    std::weak_ptr<BackendSwitchingAggregate> weak = weak_from_this();
    auto shared = m_collaborators.shared;
    m_collaborators.backendsDiscovery->refresh([weak, shared](bool success) {
        shared->refreshing = false;
        auto self = weak.lock();
        if (!success || !self)
            return;
        auto& strategy = *self->m_collaborators.mainStrategy;
        if (!strategy.sticksToVortiq()) {
            strategy.setSticksToVortiq(true);
            strategy.rebuildChain();
        }
        self->m_collaborators.strategiesSupervisor->processServices();
    });
}

void BackendSwitchingAggregate::fixStrategyOn(const std::shared_ptr<ConfiguredBackendService>& backend)
{
    m_collaborators.strategiesSupervisor->use(std::make_shared<FixedBackendDispatcherStrategy>(backend), true);
}

std::shared_ptr<ConfiguredBackendService> BackendSwitchingAggregate::cloudService() const
{
    for (const auto& service : m_collaborators.discoveredServicesProvider->services())
        if (service.backend->configuration()->type() == BackendType::cloud)
            return service.backend;
    return nullptr;
}

bool BackendSwitchingAggregate::anyService(bool (*predicate)(ServiceStatus)) const
{
    for (const auto& service : m_collaborators.discoveredServicesProvider->services())
        if (predicate(service.status))
            return true;
    return false;
}
