/*
 * Chooses one backend for the appliance-capable requests and remembers it by identifier, not by
 * object. A run filters the provider's services to the available ones and lets the current
 * strategy order them on the serial queue; the first becomes the choice. Reading an appliance
 * choice looks its identifier up in the provider again, so this queue waits for the provider's
 * queue. Code on the provider's queue must therefore never wait for this one, or both would stand
 * still.
 */
#include "FileSystem/Networking/DispatcherStrategiesSupervisor.h"

#include "Common/Logger/GeneralActionsLogger.h"
#include "Common/Logger/Logger.h"
#include "FileSystem/Networking/BackendSwitchingEvents.h"

// The parameters are already moved from when the later members are set, so the first strategy and
// identifier are read from the members.
DispatcherStrategiesSupervisor::DispatcherStrategiesSupervisor(Backend cfsBackend,
                                                               std::shared_ptr<DiscoveredServicesProvider> provider,
                                                               DispatcherStrategyPtr mainStrategy,
                                                               std::shared_ptr<Logger> logger)
    : m_cfsBackend(std::move(cfsBackend)), m_provider(std::move(provider)), m_mainStrategy(std::move(mainStrategy)),
      m_logger(std::move(logger)), m_currentStrategy(m_mainStrategy), m_chosenBackendIdentifier(m_cfsBackend->identifier()),
      m_serialQueue(DispatchQueue::createSerial("com.orvane.networking.backends.dispatcher.strategy-supervisor.serial"))
{
}

DispatcherStrategiesSupervisor::~DispatcherStrategiesSupervisor() = default;

void DispatcherStrategiesSupervisor::setSwitchReport(SwitchReport report)
{
    m_serialQueue->sync([&] { m_switchReport = std::move(report); });
}

void DispatcherStrategiesSupervisor::use(DispatcherStrategyPtr strategy, bool processNow)
{
    // Without processNow the old choice stands until the next processServices.
    m_serialQueue->sync([&] { m_currentStrategy = std::move(strategy); });
    if (processNow)
        processServices();
}

void DispatcherStrategiesSupervisor::processServices()
{
    std::vector<DiscoveredService> available;
    for (auto& service : m_provider->services())
        if (isAvailable(service.status))
            available.push_back(std::move(service));
    m_serialQueue->sync([&] { processOnQueue(available); });
}

DispatcherStrategiesSupervisor::Backend DispatcherStrategiesSupervisor::backend(const OVRequest& request)
{
    if (!request.vortiqSupported())
        return m_cfsBackend;
    return chosenBackend();
}

DispatcherStrategiesSupervisor::Backend DispatcherStrategiesSupervisor::chosenBackend() const
{
    Backend chosen;
    m_serialQueue->sync([&] { chosen = chosenBackendOnQueue(); });
    return chosen;
}

Status DispatcherStrategiesSupervisor::handle(const cqrs::EventPtr& event)
{
    if (const auto* updated = event->as<ConnectionStateUpdatedEvent>())
        m_connectionState = updated->connectionState;
    return {};
}

DispatcherStrategyPtr DispatcherStrategiesSupervisor::currentStrategy() const
{
    DispatcherStrategyPtr strategy;
    m_serialQueue->sync([&] { strategy = m_currentStrategy; });
    return strategy;
}

DispatcherStrategiesSupervisor::Backend DispatcherStrategiesSupervisor::chosenBackendOnQueue() const
{
    // The cloud is answered without the provider, so it need not be listed. A chosen appliance
    // that has left the list gives way to the cloud, but its identifier stays stored and counts
    // again if it is listed anew before another choice.
    if (m_chosenBackendIdentifier == m_cfsBackend->identifier())
        return m_cfsBackend;
    if (auto listed = m_provider->backend(m_chosenBackendIdentifier))
        return listed;
    return m_cfsBackend;
}

void DispatcherStrategiesSupervisor::processOnQueue(const std::vector<DiscoveredService>& services)
{
    Backend candidate;
    if (!services.empty()) {
        auto ordered = m_currentStrategy->process(chosenBackendOnQueue(), services);
        // With a strategy fixed to A and only the cloud and B available, nothing is left and the
        // choice stays as it was.
        if (ordered.empty())
            return;
        candidate = ordered.front().backend;
    } else {
        // With nothing available a fixed strategy is dropped too, so the next run starts from the
        // main one.
        m_currentStrategy = m_mainStrategy;
        candidate = m_cfsBackend;
    }
    if (candidate->identifier() == chosenBackendOnQueue()->identifier())
        return;
    m_chosenBackendIdentifier = candidate->identifier();
    updateBackend(chosenBackendOnQueue());
    // Run off this queue, since a report that leads back into use or chosenBackend would otherwise
    // wait for the queue it occupies.
    if (auto report = m_switchReport)
        DispatchQueue::global()->async([report, identifier = candidate->identifier()] { report(identifier); });
}

void DispatcherStrategiesSupervisor::updateBackend(const Backend& backend) const
{
    bool appliance = backend->configuration()->type() == BackendType::appliance;
    GeneralActionsLogger::setDeviceTypeName(appliance ? "Vortiq" : "CFS");
    if (m_logger)
        m_logger->info(appliance ? "Connecting to Vortiq device" : "Connecting to Cloud", {{"id", backend->identifier()}});
    GeneralActionsLogger::app(std::string(appliance ? "Connecting to Vortiq Device: " : "Connecting to Cloud: ") +
                              backend->configuration()->baseURL());
}
