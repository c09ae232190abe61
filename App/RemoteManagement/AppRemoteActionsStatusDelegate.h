// The daemons' status reports as the remote actions need them: every "filesystem_status" report asks for
// an immediate check of the device actions, except status 4 (a daemon whose authentication the service
// rejected): for that one the status handler fetches the drive's actions itself and decides on the
// sign-in, so that each report makes one request. The report then goes on to the wrapped delegate
// unchanged.
#pragma once

#include <functional>
#include <memory>

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"
#include "Services/RemoteActionService/DKRemoteActionService.h"

// Called on the status handler's queue; never waits for the remote actions.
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
        if (!params.is_object())
            return;
        auto status = params.find("status");
        if (status == params.end() || !status->is_number_integer() || status->get<std::int64_t>() < 0 ||
            status->get<std::int64_t>() == static_cast<std::int64_t>(kForceDisconnectStatus))
            return;
        if (auto service = m_remoteActions ? m_remoteActions() : nullptr)
            service->checkRemoteActions();
    }

    // Set once in the constructor.
    const std::shared_ptr<OrvaneDriveServerDelegate> m_statusDelegate;
    const std::function<std::shared_ptr<DKRemoteActionService>()> m_remoteActions;
};
