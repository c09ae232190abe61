#include "Services/RemoteActionService/Action/Steps/DKRemoteActionNetworkDiagnosticsStep.h"

#include "Platform/Dispatch/DispatchSemaphore.h"

std::shared_ptr<DKRemoteActionNetworkDiagnosticsStep> DKRemoteActionNetworkDiagnosticsStep::stepWithDesktopSyncManager(
    std::shared_ptr<DKRemoteActionSyncEngine> syncEngine, std::shared_ptr<Drive> drive, std::string actionId,
    DKDesktopSyncNetworkDiagnosticsParameters parameters)
{
    return std::make_shared<DKRemoteActionNetworkDiagnosticsStep>(std::move(syncEngine), std::move(drive),
                                                                  std::move(actionId), std::move(parameters));
}

DKRemoteActionNetworkDiagnosticsStep::DKRemoteActionNetworkDiagnosticsStep(
    std::shared_ptr<DKRemoteActionSyncEngine> syncEngine, std::shared_ptr<Drive> drive, std::string actionId,
    DKDesktopSyncNetworkDiagnosticsParameters parameters)
    : m_syncEngine(std::move(syncEngine)), m_drive(std::move(drive)), m_actionId(std::move(actionId)),
      m_parameters(std::move(parameters))
{
}

Status DKRemoteActionNetworkDiagnosticsStep::execute()
{
    auto done = std::make_shared<DispatchSemaphore>();
    auto outcome = std::make_shared<std::optional<Error>>();
    m_syncEngine->networkDiagnostic(*m_drive, m_actionId, m_parameters, [done, outcome](std::optional<Error> error) {
        *outcome = std::move(error);
        done->signal();
    });
    done->wait();
    if (*outcome)
        return makeUnexpected(std::move(**outcome));
    return {};
}
