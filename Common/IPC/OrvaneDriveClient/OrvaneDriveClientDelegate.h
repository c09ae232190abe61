// Receives the notifications the application publishes.
#pragma once

#include <memory>

#include "Common/IPC/Transport/DKIPCTransportProtocols.h"

class OrvaneDriveClient;

class OrvaneDriveClientDelegate {
public:
    virtual ~OrvaneDriveClientDelegate() = default;
    // Queue: the client's callbacks queue, one notification at a time in arrival order.
    virtual void orvaneDriveClientDidReceiveNotification(OrvaneDriveClient& client,
                                                         const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification) = 0;
};
