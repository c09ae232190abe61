// One handler of the application's notifications. A handler either does its work at once (on the IPC
// client's callbacks queue, in arrival order) or returns the work as an operation, which the dispatcher
// runs later on its notifications queue.
#pragma once

#include <functional>

#include "Common/IPC/Transport/DKIPCTransportProtocols.h"

class DKOrvaneDriveNotificationHandlerProtocol {
public:
    using Operation = std::function<void()>;
    virtual ~DKOrvaneDriveNotificationHandlerProtocol() = default;
    // Called on the dispatcher's caller's queue (the IPC client's callbacks queue), one notification at a
    // time. Empty: the work is done; otherwise the operation to run on the notifications queue.
    virtual Operation handleNotification(const DKIPCTransportNotificationProtocol& notification) = 0;
};
