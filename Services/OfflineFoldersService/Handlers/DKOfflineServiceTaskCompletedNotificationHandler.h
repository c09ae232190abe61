// The engine's "task_completed": a network-diagnostics remote action it ran has ended; the outcome is
// confirmed to the service through the drive's backend (the request puts both ids into its address as
// percent-encoded segments).
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceNotificationHandler.h"

class DKDrivesService;
class OVBackendProvider;

// Stateless after construction; blocks its caller until the confirmation has been answered. Confirms also
// when the offline service is gone (the cloud waits for the answer, not the service).
class DKOfflineServiceTaskCompletedNotificationHandler final : public DKOfflineServiceNotificationHandler {
public:
    static constexpr const char* kErrorDomain = "com.orvane.remoteAction.request.taskCompleted";
    static constexpr const char* kConfirmationErrorDomain = "com.orvane.remoteAction.request.taskCompleted.confirmation";

    DKOfflineServiceTaskCompletedNotificationHandler(std::weak_ptr<DKOfflineService> service,
                                                     std::shared_ptr<DKDrivesService> drivesService,
                                                     std::shared_ptr<OVBackendProvider> backendProvider);
    std::vector<std::string> notificationNames() const override { return {"task_completed"}; }
    void handleEventWithName(const std::string& name, const nlohmann::json& params, Success success, Failure failure) override;
    Status handle(const nlohmann::json& params) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDrivesService> m_drivesService;
    const std::shared_ptr<OVBackendProvider> m_backendProvider;
};
