#include "FileSystem/Networking/BackendSwitchingWorker.h"

#include "FileSystem/Networking/BackendSwitchingCommands.h"

BackendSwitchingWorker::BackendSwitchingWorker(std::shared_ptr<ConnectionsHelper> connectionsHelper,
                                               std::shared_ptr<DiscoveredServicesProvider> discoveredServicesProvider)
    : m_connectionsHelper(std::move(connectionsHelper)), m_discoveredServicesProvider(std::move(discoveredServicesProvider))
{
}

void BackendSwitchingWorker::handle(const cqrs::CommandPtr& command, Publisher publisher, Completion)
{
    const auto* trySwitch = command->as<TrySwitchBackendCommand>();
    if (!trySwitch)
        return;
    auto backend = m_discoveredServicesProvider->backend(trySwitch->backendIdentifier);
    if (!backend)
        return;
    std::string identifier = trySwitch->backendIdentifier;
    (void)m_connectionsHelper->checkHealth(
        backend, DispatchQueue::global(), [publisher = std::move(publisher), identifier](ServiceStatus status) {
            if (isAvailable(status)) {
                (void)publisher(std::make_shared<const SwitchToBackendCommand>(identifier, status));
                return;
            }
            (void)publisher(std::make_shared<const ReportBackendSwitchingFailedCommand>(identifier));
            (void)publisher(std::make_shared<const ReportServiceStatusChangeCommand>(identifier, status));
        });
}
