#include "FileSystem/Networking/HybridNetworkingBridge.h"

#include "Common/Logger/Logger.h"
#include "FileSystem/Networking/FixedBackendDispatcherStrategy.h"
#include "FileSystem/Networking/NetworkAdaptersProvider.h"
#include "Platform/Network/URLParts.h"

namespace {

// Whether the application's host text names this backend: its base URL, or the URL's host[:port].
bool names(const std::string& host, const std::shared_ptr<ConfiguredBackendService>& backend)
{
    const auto& baseURL = backend->configuration()->baseURL();
    if (host == baseURL || host == backend->identifier())
        return true;
    auto parts = URLParts::parse(baseURL);
    if (!parts)
        return false;
    std::string authority = parts->hostInURL() + (parts->port ? ":" + std::to_string(*parts->port) : std::string());
    return host == authority || host == parts->host;
}

}  // namespace

std::shared_ptr<HybridNetworkingBridge> HybridNetworkingBridge::create(Collaborators collaborators)
{
    auto bridge = std::shared_ptr<HybridNetworkingBridge>(new HybridNetworkingBridge(std::move(collaborators)));
    bridge->wire();
    return bridge;
}

HybridNetworkingBridge::HybridNetworkingBridge(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)), m_connectivityConfiguration(std::make_shared<ConnectivityConfiguration>()),
      m_provider(std::make_shared<DiscoveredServicesProvider>()),
      m_mainStrategy(std::make_shared<MainDispatcherStrategy>(
          m_collaborators.adapters ? m_collaborators.adapters
                                   : std::make_shared<NetworkAdaptersProvider>(m_collaborators.dispatcherLogger),
          m_collaborators.dispatcherLogger))
{
    auto supervisor = std::make_unique<DispatcherStrategiesSupervisor>(m_collaborators.cloudBackend, m_provider,
                                                                       m_mainStrategy, m_collaborators.dispatcherLogger);
    m_supervisor = supervisor.get();
    m_dispatcher = std::make_shared<BackendDispatcher>(std::move(supervisor));
    m_devicesProjector = std::make_shared<VortiqDevicesProjector>(m_collaborators.devicesRepository,
                                                                  m_collaborators.discoveryLogger);
}

HybridNetworkingBridge::~HybridNetworkingBridge() = default;

void HybridNetworkingBridge::wire()
{
    std::weak_ptr<HybridNetworkingBridge> weak = weak_from_this();
    m_supervisor->setSwitchReport([weak](const std::string& identifier) {
        if (auto self = weak.lock())
            self->backendSwitched(identifier);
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
    m_discovery = VortiqServiceDiscovery::create(std::move(discovery));
    m_discovery->setDevicesObserver(m_devicesProjector);
    m_discovery->registerListener([weak](const std::vector<DiscoveredService>& services, auto) {
        if (auto self = weak.lock())
            self->discovered(services);
    });
}

void HybridNetworkingBridge::discovered(const std::vector<DiscoveredService>& services)
{
    // The store merges asynchronously: choose once it holds this list (it answers reads in order). A
    // chosen appliance that stopped answering gives way to the cloud, which then stays until the user
    // picks a host again (staying on an appliance would otherwise keep the failed one).
    // The store keeps the record of a known service: this run's checks reach it as status reports.
    for (const auto& service : services)
        m_provider->updateWithStatus(service.status, service.backend->identifier());
    (void)m_provider->services();
    auto chosen = m_supervisor->chosenBackend();
    const auto& cloud = m_collaborators.cloudBackend;
    if (chosen->identifier() != cloud->identifier() && !isAvailable(m_provider->statusForService(chosen->identifier()))) {
        if (m_collaborators.dispatcherLogger)
            m_collaborators.dispatcherLogger->info("The chosen appliance is not available: back to the cloud",
                                                   {{"id", chosen->identifier()}});
        m_supervisor->use(std::make_shared<FixedBackendDispatcherStrategy>(cloud), true);
    } else {
        m_supervisor->processServices();
    }
    reportConnectionState();
    if (m_collaborators.reportServices)
        m_collaborators.reportServices(services);
}

void HybridNetworkingBridge::reportConnectionState()
{
    if (!m_collaborators.connectionState)
        return;
    auto chosen = m_supervisor->chosenBackend();
    bool cloudOnline = isAvailable(m_provider->statusForService(m_collaborators.cloudBackend->identifier()));
    ConnectionState state;
    if (chosen->configuration()->type() == BackendType::appliance)
        state = cloudOnline ? ConnectionState::vortiqConnected : ConnectionState::vortiqLimitedAccess;
    else
        state = cloudOnline ? ConnectionState::connected : ConnectionState::disconnected;
    m_collaborators.connectionState(state);
}

void HybridNetworkingBridge::backendSwitched(const std::string& identifier)
{
    Backend backend = identifier == m_collaborators.cloudBackend->identifier() ? m_collaborators.cloudBackend
                                                                                 : m_provider->backend(identifier);
    if (!backend)
        return;
    bool isOnline = isAvailable(m_provider->statusForService(identifier));
    BackendChanged block;
    {
        MutexLock lock(m_mutex);
        block = m_backendChanged;
    }
    reportConnectionState();
    if (block)
        block(backend, isOnline, m_connectivityConfiguration);
}

void HybridNetworkingBridge::connectToHost(const std::string& host)
{
    Backend target;
    if (names(host, m_collaborators.cloudBackend)) {
        target = m_collaborators.cloudBackend;
    } else {
        for (const auto& service : m_provider->services())
            if (names(host, service.backend))
                target = service.backend;
    }
    if (!target) {
        if (m_collaborators.dispatcherLogger)
            m_collaborators.dispatcherLogger->warning("Requests stay where they are: no appliance to connect to", {{"host", host}});
        return;
    }
    BackendSwitchingStatus status;
    {
        MutexLock lock(m_mutex);
        status = m_backendSwitchingStatus;
    }
    if (status)
        DispatchQueue::global()->async([status, target] { status(target, true); });
    // The user's pick counts while it is available.
    m_supervisor->use(std::make_shared<FixedBackendDispatcherStrategy>(target), true);
    if (status)
        DispatchQueue::global()->async([status, target] { status(target, false); });
}

void HybridNetworkingBridge::refreshBackends() { m_discovery->refresh(nullptr); }

bool HybridNetworkingBridge::requiresSameSubnet() const { return m_mainStrategy->requiresSameSubnet(); }

void HybridNetworkingBridge::setRequiresSameSubnet(bool required)
{
    if (m_mainStrategy->requiresSameSubnet() == required)
        return;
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
}
