// Starts the sync engine's network diagnostics for a drive; the engine reports their end later itself.
#pragma once

#include <memory>
#include <string>

#include "Services/RemoteActionService/DKRemoteActionStepProtocol.h"
#include "Services/RemoteActionService/DKRemoteActionSyncEngine.h"

// Immutable; blocks its action's thread until the engine has answered the request.
class DKRemoteActionNetworkDiagnosticsStep final : public DKRemoteActionStepProtocol {
public:
    static std::shared_ptr<DKRemoteActionNetworkDiagnosticsStep> stepWithDesktopSyncManager(
        std::shared_ptr<DKRemoteActionSyncEngine> syncEngine, std::shared_ptr<Drive> drive, std::string actionId,
        DKDesktopSyncNetworkDiagnosticsParameters parameters);
    DKRemoteActionNetworkDiagnosticsStep(std::shared_ptr<DKRemoteActionSyncEngine> syncEngine, std::shared_ptr<Drive> drive,
                                         std::string actionId, DKDesktopSyncNetworkDiagnosticsParameters parameters);

    // Fails with the engine's error.
    Status execute() override;
    std::string description() const override { return "DKRemoteActionNetworkDiagnosticsStep"; }
    const DKDesktopSyncNetworkDiagnosticsParameters& parameters() const { return m_parameters; }

private:
    // Set once in the constructor.
    const std::shared_ptr<DKRemoteActionSyncEngine> m_syncEngine;
    const std::shared_ptr<Drive> m_drive;
    const std::string m_actionId;
    const DKDesktopSyncNetworkDiagnosticsParameters m_parameters;
};
