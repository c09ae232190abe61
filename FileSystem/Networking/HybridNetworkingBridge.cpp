/*
 * Joins the parts of the hybrid routing behind one object for the application. Once create has
 * wired them, the results of each discovery run arrive in discovered, which records statuses,
 * feeds the periodic checks and lets the supervisor choose. A new choice goes as a command to the
 * switching domain, whose events come back to handle and from there to the application's blocks.
 * The application's own requests to switch or refresh enter the domain as commands through
 * perform. The mutex guards the blocks, the last connection state and the locking gateway, and is
 * released before a block is called.
 */
#include "FileSystem/Networking/HybridNetworkingBridge.h"

#include <iostream>

#include "Common/Logger/Logger.h"
#include "FileSystem/Networking/BackendSwitchingCommands.h"
#include "FileSystem/Networking/BackendSwitchingEvents.h"
#include "FileSystem/Transfers/Locking/LockTokenBackendDispatcherMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/LoggingBackendDispatcherMiddleware.h"
#include "FileSystem/Networking/NetworkAdaptersProvider.h"
#include "Platform/Network/URLParts.h"

namespace {

// Whether the application's host text names this backend: its base URL, or the URL's host[:port].
bool names(const std::string& host, const std::shared_ptr<ConfiguredBackendService>& backend)
{
    // The texts are compared exactly, letter case included. A base URL with host box and port 8443
    // is matched by box:8443 and by box alone; one that cannot be parsed is matched only by its
    // whole text or the identifier.
    const auto& baseURL = backend->configuration()->baseURL();
    if (host == baseURL || host == backend->identifier())
        return true;
    auto parts = URLParts::parse(baseURL);
    if (!parts)
        return false;
    std::string authority = parts->hostInURL() + (parts->port ? ":" + std::to_string(*parts->port) : std::string());
    return host == authority || host == parts->host;
}

// The bridge as the domain's observer, held weakly: the domain outlives no bridge.
class BridgeEventObserver final : public cqrs::EventObserver {
public:
    explicit BridgeEventObserver(std::weak_ptr<HybridNetworkingBridge> bridge) : m_bridge(std::move(bridge)) {}
    Status handle(const cqrs::EventPtr& event) override
    {
        if (auto bridge = m_bridge.lock())
            bridge->handle(event);
        return {};
    }

private:
    // The bridge holds the gateway and its domain holds this observer, so a strong pointer would
    // keep all of them alive.
    const std::weak_ptr<HybridNetworkingBridge> m_bridge;
};

// Appliances that may be chosen, and the cloud whatever its status: the backends checked periodically.
std::vector<DiscoveredService> checkedServices(const std::vector<DiscoveredService>& services)
{
    std::vector<DiscoveredService> kept;
    // An appliance left out here is not handed to the periodic checks again until a later
    // discovery run finds it available.
    for (const auto& service : services)
        if (service.backend->configuration()->type() == BackendType::cloud || isAvailable(service.status))
            kept.push_back(service);
    return kept;
}

}  // namespace

std::shared_ptr<HybridNetworkingBridge> HybridNetworkingBridge::create(Collaborators collaborators)
{
    auto bridge = std::shared_ptr<HybridNetworkingBridge>(new HybridNetworkingBridge(std::move(collaborators)));
    // Wiring needs the finished shared pointer: in the constructor weak_from_this would still be
    // empty, and the callbacks would find no bridge.
    bridge->wire();
    return bridge;
}

HybridNetworkingBridge::HybridNetworkingBridge(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)), m_connectivityConfiguration(std::make_shared<ConnectivityConfiguration>()),
      m_provider(std::make_shared<DiscoveredServicesProvider>()),
      m_mainStrategy(std::make_shared<MainDispatcherStrategy>(
          m_collaborators.adapters ? m_collaborators.adapters
                                   : std::make_shared<NetworkAdaptersProvider>(m_collaborators.dispatcherLogger),
          m_collaborators.dispatcherLogger)),
      m_gateway(std::make_shared<NetworkingGateway>(m_collaborators.devicesRepository, m_collaborators.discoveryLogger))
{
    auto supervisor = std::make_unique<DispatcherStrategiesSupervisor>(m_collaborators.cloudBackend, m_provider,
                                                                       m_mainStrategy, m_collaborators.dispatcherLogger);
    // The dispatcher takes ownership, so the plain pointer is read before the move and is valid
    // only while the dispatcher lives. Whoever keeps it must hold m_dispatcher too, as the
    // handlers and the domain's observer do in wire.
    m_supervisor = supervisor.get();
    m_dispatcher = std::make_shared<BackendDispatcher>(std::move(supervisor));
    // First in the chain: every request the dispatcher performs is written to the dispatcher's log (at
    // debug level, with its endpoint, method and chosen backend only).
    if (m_collaborators.dispatcherLogger)
        m_dispatcher->use(std::make_shared<LoggingBackendDispatcherMiddleware>(m_collaborators.dispatcherLogger));
}

HybridNetworkingBridge::~HybridNetworkingBridge()
{
    if (m_statusObserver)
        m_statusObserver->stop();
}

void HybridNetworkingBridge::wire()
{
    std::weak_ptr<HybridNetworkingBridge> weak = weak_from_this();
    // Each new choice of the supervisor becomes the domain's switch (from the global queue).
    std::weak_ptr<cqrs::DomainBuilder> domain = m_gateway->domainBuilder();
    // The domain holds the supervisor as an observer and the supervisor holds this report, so a
    // strong pointer to the domain would close a ring that is never freed.
    m_supervisor->setSwitchReport([domain](const std::string& identifier) {
        if (auto builder = domain.lock())
            (void)builder->commandDispatcher()->perform(ReportBackendSwitchedByStrategyCommand(identifier));
    });
    VortiqServiceDiscovery::Collaborators discovery{
        .headers = m_collaborators.headers,
        .backend = m_collaborators.cloudBackend,
        .connectivityConfiguration = m_connectivityConfiguration,
        .callbackQueue = DispatchQueue::global(),
        .backendFactory = m_collaborators.applianceFactory,
        .discoveryInterval = m_collaborators.discoveryInterval,
        .discoveredServicesProvider = m_provider,
        .devicesRepository = m_collaborators.devicesRepository,
        .adapters = m_collaborators.adapters ? m_collaborators.adapters
                                             : std::make_shared<NetworkAdaptersProvider>(m_collaborators.discoveryLogger),
        .logger = m_collaborators.discoveryLogger,
        .hasInternetConnection = m_collaborators.hasInternetConnection};
    // Created before the status observer and the handlers, which use its connections helper. It
    // shares m_provider with the supervisor, so both work on one list.
    m_discovery = VortiqServiceDiscovery::create(std::move(discovery));
    m_discovery->setDevicesObserver(m_gateway);
    m_statusObserver = BackendStatusObserver::create(m_discovery->connectionsHelper(), m_gateway->domainBuilder(),
                                                     m_collaborators.dispatcherLogger);
    m_gateway->registerHandlers({.connectionsHelper = m_discovery->connectionsHelper(),
                                 .mainStrategy = m_mainStrategy,
                                 .backendsDiscovery = m_discovery,
                                 .strategiesSupervisor = m_supervisor,
                                 .strategiesSupervisorOwner = m_dispatcher,
                                 .discoveredServicesProvider = m_provider,
                                 .shared = nullptr});
    m_gateway->domainBuilder()
        ->registerObserver(std::make_shared<BridgeEventObserver>(weak))
        .forEvent<ConnectionStateUpdatedEvent>()
        .forEvent<BackendSwitchedEvent>()
        .forEvent<BackendSwitchingFailedEvent>();
    // The supervisor keeps the connection state too; the domain holds it through its owner.
    m_gateway->domainBuilder()
        ->registerObserver(std::shared_ptr<cqrs::EventObserver>(m_dispatcher, m_supervisor))
        .forEvent<ConnectionStateUpdatedEvent>();
    // Registered last, when the checks, the handlers and the domain's observers are in place to
    // take the first results.
    m_discovery->registerListener([weak](const std::vector<DiscoveredService>& services, auto) {
        if (auto self = weak.lock())
            self->discovered(services);
    });
}

void HybridNetworkingBridge::discovered(const std::vector<DiscoveredService>& services)
{
    // The store keeps the record of a service it knows: this run's results reach it as status reports.
    // The periodic checks report those of the cloud and the usable appliances (through the domain, which
    // derives the connection state from them); the others are recorded here. Then the supervisor chooses
    // among the usable ones.
    auto checked = checkedServices(services);
    // With the cloud down, A usable and B not, the checks get the cloud and A, while B is recorded
    // here with one more failure. The cloud is skipped even when down, since its checks report it;
    // recording it here as well would count one failure twice.
    for (const auto& service : services)
        if (service.backend->configuration()->type() != BackendType::cloud && !isAvailable(service.status))
            m_provider->updateWithStatus(service.status, service.backend->identifier());
    m_statusObserver->setServices(checked);
    m_statusObserver->start();
    // The records above are queued in the provider ahead of this read, so the choice already sees
    // them.
    m_supervisor->processServices();
    if (m_collaborators.reportServices)
        m_collaborators.reportServices(services);
}

void HybridNetworkingBridge::handle(const cqrs::EventPtr& event)
{
    if (const auto* switched = event->as<BackendSwitchedEvent>()) {
        reportSwitchingStatus(switched->backendIdentifier, true);
        // Only the status online counts: a switch with another status is reported as successful,
        // yet not as online.
        notifyBackendChanged(switched->serviceStatus == ServiceStatus::online);
        if (m_collaborators.dispatcherLogger)
            m_collaborators.dispatcherLogger->debug("Backend changed " + switched->backendIdentifier);
    } else if (const auto* updated = event->as<ConnectionStateUpdatedEvent>()) {
        {
            // A repeated state ends here, so the application hears only of changes. The lock must
            // end with this scope because notifyBackendChanged takes the same mutex.
            MutexLock lock(m_mutex);
            if (m_currentConnectionState == updated->connectionState)
                return;
            m_currentConnectionState = updated->connectionState;
        }
        if (m_collaborators.connectionState)
            m_collaborators.connectionState(updated->connectionState);
        notifyBackendChanged(updated->connectionState == ConnectionState::connected ||
                             updated->connectionState == ConnectionState::vortiqConnected);
        if (m_collaborators.dispatcherLogger)
            m_collaborators.dispatcherLogger->debug("Connection changed " + connectionStateLogText(updated->connectionState));
    } else if (const auto* failed = event->as<BackendSwitchingFailedEvent>()) {
        reportSwitchingStatus(failed->backendIdentifier, false);
    }
}

void HybridNetworkingBridge::notifyBackendChanged(bool online)
{
    BackendChanged block;
    {
        MutexLock lock(m_mutex);
        block = m_backendChanged;
    }
    if (!block)
        return;
    // The backend is looked up when the queued block runs, not when the event came: after quick
    // switches to A and then B, both calls may hand over B. If the bridge is gone by then, the
    // call is dropped.
    std::weak_ptr<HybridNetworkingBridge> weak = weak_from_this();
    DispatchQueue::global()->async([weak, block, online] {
        if (auto self = weak.lock())
            block(self->m_supervisor->chosenBackend(), online, self->m_connectivityConfiguration);
    });
}

void HybridNetworkingBridge::reportSwitchingStatus(const std::string& backendIdentifier, bool succeeded)
{
    BackendSwitchingStatus block;
    {
        MutexLock lock(m_mutex);
        block = m_backendSwitchingStatus;
    }
    if (!block)
        return;
    // An identifier that has left the list gives no backend, and the result of that switch is then
    // not reported. Unlike notifyBackendChanged, the queued call does not need the bridge and can
    // run after it is gone.
    auto backend = m_provider->backend(backendIdentifier);
    if (!backend)
        return;
    DispatchQueue::global()->async([block, backend, succeeded] { block(backend, succeeded); });
}

void HybridNetworkingBridge::perform(const cqrs::CommandPtr& command) const
{
    // Callers get no result; a command that fails is only printed.
    if (auto performed = m_gateway->domainBuilder()->commandDispatcher()->perform(command); !performed)
        std::cout << "Can't execute command: " << errorMessage(performed.error()) << std::endl;
}

void HybridNetworkingBridge::connectToHost(const std::string& host)
{
    bool found = false;
    // The loop does not stop at the first match: if two listed backends share host box on
    // different ports, box alone sends a switch command for each, while box:8443 picks one. The
    // flag tells that a service matched, not that the switch succeeded.
    for (const auto& service : m_provider->services()) {
        if (!names(host, service.backend))
            continue;
        found = true;
        perform(std::make_shared<const TrySwitchBackendCommand>(service.backend->identifier()));
    }
    if (!found && m_collaborators.dispatcherLogger)
        m_collaborators.dispatcherLogger->warning("Requests stay where they are: no appliance to connect to", {{"host", host}});
}

void HybridNetworkingBridge::refreshBackends() { perform(std::make_shared<const RefreshAllCommand>()); }

bool HybridNetworkingBridge::requiresSameSubnet() const { return m_mainStrategy->requiresSameSubnet(); }

void HybridNetworkingBridge::setRequiresSameSubnet(bool required)
{
    if (m_mainStrategy->requiresSameSubnet() == required)
        return;
    // The rule is set, the chain rebuilt and only then a choice made, so that the choice follows
    // the new rule. The supervisor asks its current strategy, so while one backend is fixed the
    // rule has no effect until the main strategy is current again.
    m_mainStrategy->setRequiresSameSubnet(required);
    m_mainStrategy->rebuildChain();
    m_supervisor->processServices();
}

void HybridNetworkingBridge::setBackendChanged(BackendChanged block)
{
    MutexLock lock(m_mutex);
    m_backendChanged = std::move(block);
}

void HybridNetworkingBridge::setBackendSwitchingStatus(BackendSwitchingStatus block)
{
    MutexLock lock(m_mutex);
    m_backendSwitchingStatus = std::move(block);
}

void HybridNetworkingBridge::setupDiscoveryWithDiscoveryInterval(std::chrono::duration<double> interval,
                                                                 const std::string& driveId, std::shared_ptr<Logger> logger)
{
    if (logger)
        logger->info("Discovery set up", {{"driveId", driveId}, {"interval", interval.count()}});
    // The listener keeps the sender alive, and each call adds one more listener beside the
    // bridge's own.
    auto sender = std::make_shared<ServiceDiscoveryEventSender>(driveId, m_collaborators.discoveryAnalytics);
    m_discovery->registerListener(
        [sender](const std::vector<DiscoveredService>& services, std::chrono::system_clock::time_point startDate) {
            sender->serviceDiscovery(services, startDate);
        });
    // Gives the application the present backend without waiting for a change, reported as online
    // whatever its status. The block must be set beforehand, or nothing is sent.
    notifyBackendChanged(true);
}

void HybridNetworkingBridge::setLockingGateway(std::shared_ptr<OVLockingGateway> gateway)
{
    {
        MutexLock lock(m_mutex);
        m_lockingGateway = gateway;
    }
    // Null only clears the stored gateway; the dispatcher's chain stays as it is.
    if (gateway)
        m_dispatcher->use(std::make_shared<LockTokenBackendDispatcherMiddleware>(gateway));
}

std::shared_ptr<OVLockingGateway> HybridNetworkingBridge::lockingGateway() const
{
    MutexLock lock(m_mutex);
    // Null when no gateway was set or when it has been freed, since the bridge does not keep it
    // alive.
    return m_lockingGateway.lock();
}
