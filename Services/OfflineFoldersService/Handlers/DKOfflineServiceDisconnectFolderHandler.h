// "offline_disconnectFolder" {"driveId", "localPath", "cloudPath"}: with both connections the service asks
// whether to keep the cloud folder and disconnects (source: the context menu); without, the notice that
// connecting and disconnecting need a connection. Always {"status": "ok"}, without waiting for the work.
#pragma once

#include "Common/IPCNames/OVOfflineEvent.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceCallHandler.h"

class DKOfflineServiceDisconnectFolderHandler final : public DKOfflineServiceCallHandler {
public:
    static constexpr const char* kMethodName = OVOfflineEvent::disconnectFolder.data();

    DKOfflineServiceDisconnectFolderHandler(std::weak_ptr<DKOfflineService> service,
                                            std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor)
        : DKOfflineServiceCallHandler(kMethodName, std::move(service)), m_connectionMonitor(std::move(connectionMonitor))
    {
    }

private:
    nlohmann::json replyTo(const std::shared_ptr<DKOfflineService>& service, const nlohmann::json& params) override
    {
        if (!service)
            return ok();
        auto driveId = textOf(params, "driveId");
        if (!connected(*m_connectionMonitor, driveId)) {
            service->notifications()->showOnlineConnectionRequired();
            return ok();
        }
        service->disconnectFolderAsking(textOf(params, "localPath"), textOf(params, "cloudPath"), driveId,
                                        DKOfflineService::kSourceContextMenu);
        return ok();
    }

    const std::shared_ptr<OVConnectionMonitorProtocol> m_connectionMonitor;
};
