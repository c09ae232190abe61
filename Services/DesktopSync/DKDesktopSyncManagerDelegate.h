// What the sync-engine manager tells its delegate; every method is optional (does nothing by default).
#pragma once

#include <memory>

class DKDesktopSyncAction;
class DKDesktopSyncManager;
class DKDesktopSyncNotification;
class DKIPCTransportResponseProtocol;

// Called on the manager's callbacks queue "com.orvane.desktopsync.callbacks.queue". The two action calls
// come synchronously from the request thread: a delegate that implements them must never wait on that
// queue for a request to finish.
class DKDesktopSyncManagerDelegate {
public:
    virtual ~DKDesktopSyncManagerDelegate() = default;
    // Just before a request is sent.
    virtual void desktopSyncManagerWillCallAction(DKDesktopSyncManager&, const DKDesktopSyncAction&) {}
    // Right after it returned; the response is none when none came.
    virtual void desktopSyncManagerDidCallAction(DKDesktopSyncManager&, const DKDesktopSyncAction&,
                                                 const std::shared_ptr<DKIPCTransportResponseProtocol>&)
    {
    }
    // For every notification the engine publishes, in arrival order.
    virtual void desktopSyncManagerDidRecievedNotification(DKDesktopSyncManager&,
                                                           const std::shared_ptr<DKDesktopSyncNotification>&)
    {
    }
};
