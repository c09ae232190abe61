// "offline_connectFolder" {"path"}: the user picks a folder on a mounted drive and the local folder is
// connected (kept in step both ways) with a cloud folder of its name there; a name clash asks to keep both,
// merge or cancel. Refused with a notice when offline or when every mounted drive starts under "Shared".
#pragma once

#include "Common/IPCNames/OVOfflineEvent.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceCallHandler.h"

class ConnectedFolderNameProvider;

class DKOfflineServiceConnectFolderHandler final : public DKOfflineServiceCallHandler {
public:
    static constexpr const char* kMethodName = OVOfflineEvent::connectFolder.data();

    // connectedSuffix: the word of a connected copy's name ("Connected").
    DKOfflineServiceConnectFolderHandler(std::weak_ptr<DKOfflineService> service,
                                         std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                                         const std::string& connectedSuffix);

    // True when every mounted drive's cloud start path lies at or under "Shared" (also with no mounted drive).
    static bool isCloudStartPathUnderSharedForAllMountedDrives(const DKOfflineService& service);

private:
    nlohmann::json replyTo(const std::shared_ptr<DKOfflineService>& service, const nlohmann::json& params) override;

    const std::shared_ptr<OVConnectionMonitorProtocol> m_connectionMonitor;
    const std::shared_ptr<ConnectedFolderNameProvider> m_folderNameProvider;
};
