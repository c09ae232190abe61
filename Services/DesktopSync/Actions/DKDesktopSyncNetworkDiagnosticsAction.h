// The engine checks its connections for a drive, "perform_network_diagnostics", on behalf of a remote
// action (its id) or of the drives service.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncNetworkDiagnosticsParameters.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncNetworkDiagnosticsAction final : public DKDesktopSyncAction {
public:
    DKDesktopSyncNetworkDiagnosticsAction(const Drive& drive, std::string actionID,
                                          DKDesktopSyncNetworkDiagnosticsParameters parameters)
        : m_drive(drive), m_actionID(std::move(actionID)), m_parameters(std::move(parameters))
    {
    }

    std::string method() const override { return "perform_network_diagnostics"; }
    nlohmann::json params() const override
    {
        return {{"drive_id", m_drive.driveID()}, {"remote_action_id", m_actionID}, {"parameters", m_parameters.parameters()}};
    }

private:
    // Set once in the constructor.
    const Drive m_drive;
    const std::string m_actionID;
    const DKDesktopSyncNetworkDiagnosticsParameters m_parameters;
};
