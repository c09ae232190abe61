// The daemons' status reports as the remote actions need them: every "filesystem_status" report asks for
// an immediate check of the device actions, except status 4 (a daemon asking to be disconnected by
// force before its user signs in again), for which the drive's pending actions are fetched first and a
// wipe meant for this drive is run at once. The report then goes on to the wrapped delegate unchanged.
#pragma once

#include <functional>
#include <memory>

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"
#include "Common/Logger/Logger.h"
#include "Services/RemoteActionService/DKRemoteActionService.h"

// Called on the IPC server's callbacks queue; never waits for the remote actions.
class AppRemoteActionsStatusDelegate final : public OrvaneDriveServerDelegate {
public:
    static constexpr std::uint64_t kForceDisconnectStatus = 4;

    // remoteActions: asked on every report (none until remote management is built).
    AppRemoteActionsStatusDelegate(std::shared_ptr<OrvaneDriveServerDelegate> statusDelegate,
                                   std::function<std::shared_ptr<DKRemoteActionService>()> remoteActions)
        : m_statusDelegate(std::move(statusDelegate)), m_remoteActions(std::move(remoteActions))
    {
    }

    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>& error) override
    {
        if (method == "filesystem_status")
            askRemoteActions(params);
        if (!m_statusDelegate)
            return nlohmann::json{{"status", "ok"}};
        return m_statusDelegate->didReceiveCall(method, params, error);
    }

private:
    void askRemoteActions(const nlohmann::json& params)
    {
        auto service = m_remoteActions ? m_remoteActions() : nullptr;
        if (!service || !params.is_object())
            return;
        auto status = params.find("status");
        if (status == params.end() || !status->is_number_integer() || status->get<std::int64_t>() < 0)
            return;
        if (status->get<std::int64_t>() != static_cast<std::int64_t>(kForceDisconnectStatus)) {
            service->checkRemoteActions();
            return;
        }
        auto driveId = params.value("driveUUID", std::string());
        std::weak_ptr<DKRemoteActionService> weakService = service;
        service->fetchRemoteActionsForDriveID(
            driveId, [weakService, driveId](std::optional<std::vector<DKRemoteActionDetails>> details, std::optional<Error> error) {
                if (!details) {
                    Logger::sharedLogger()->warning("Cannot fetch remote actions before sign-in",
                                                    {{"driveId", driveId}, {"error", error ? error->message : ""}});
                    return;
                }
                for (const auto& action : *details)
                    if (action.actionName == "remotewipe")
                        if (auto service = weakService.lock()) {
                            Logger::sharedLogger()->info("Remote wipe pending for drive asking to sign in", {{"driveId", driveId}});
                            service->checkRemoteActions();
                            return;
                        }
            });
    }

    // Set once in the constructor.
    const std::shared_ptr<OrvaneDriveServerDelegate> m_statusDelegate;
    const std::function<std::shared_ptr<DKRemoteActionService>()> m_remoteActions;
};
