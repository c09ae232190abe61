// The engine's "task_completed": a network-diagnostics remote action it ran has ended; the outcome is
// confirmed to the service through the drive's backend (the request puts both ids into its address as
// percent-encoded segments).
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

class DKDrivesService;
class OVBackendProvider;

// Stateless after construction; blocks its caller until the confirmation has been answered.
class DKOfflineServiceTaskCompletedHandler {
public:
    static constexpr const char* kErrorDomain = "com.orvane.remoteAction.request.taskCompleted";
    static constexpr const char* kConfirmationErrorDomain = "com.orvane.remoteAction.request.taskCompleted.confirmation";

    DKOfflineServiceTaskCompletedHandler(std::shared_ptr<DKDrivesService> drivesService,
                                         std::shared_ptr<OVBackendProvider> backendProvider);
    Status handle(const nlohmann::json& params) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDrivesService> m_drivesService;
    const std::shared_ptr<OVBackendProvider> m_backendProvider;
};
