// The drives' statistics from the external sync engine, for device tracking: each fetch sends the engine's
// "stats" request over its request channel (a ZeroMQ client of the engine's endpoints), one request at a
// time in submission order, and hands the engine's answer to the caller.
#pragma once

#include <memory>
#include <mutex>

#include "Common/IPC/Transport/DKIPCTransportConfiguration.h"
#include "Common/IPC/Transport/DKIPCTransportProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/DrivesService/DeviceTracking/DKDeviceTrackingAgent.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: the application (std::shared_ptr, given to the device-tracking agent; a request under way keeps
// it alive). Queue: requests run on the serial "com.orvane.desktopsync.actions", each blocking it until the
// engine answers or the transport's time-out passes; callbacks run on the callbacks queue. m_mutex guards
// whether the transport is connected.
class DKDesktopSyncStatsProvider final : public DKDriveStatsProviding,
                                         public std::enable_shared_from_this<DKDesktopSyncStatsProvider> {
public:
    static constexpr const char* kActionsQueueLabel = "com.orvane.desktopsync.actions";
    static constexpr const char* kCallbacksQueueLabel = "com.orvane.desktopsync.callbacks.queue";
    static constexpr int kNotRunningCode = 600;
    static constexpr const char* kNotRunningMessage = "Sync service seems to be not running.";
    static constexpr const char* kNoReplyMessage = "No reply from the sync engine.";

    // A ZeroMQ client of the engine's endpoints (configuration with the client endpoint type).
    static std::shared_ptr<DKDesktopSyncStatsProvider> providerWithConfiguration(DKIPCTransportConfiguration configuration);
    // transport: a client transport not yet run; it is connected by the first request (and again by the
    // next one when that failed). callbacksQueue none: a new serial queue.
    static std::shared_ptr<DKDesktopSyncStatsProvider> create(std::shared_ptr<DKIPCTransportProtocol> transport,
                                                              DispatchQueuePtr callbacksQueue = nullptr);
    ~DKDesktopSyncStatsProvider() override;

    // Success gets the reply's result (its "result" member, else the whole reply; null when the reply was
    // not JSON). Failure gets the transport's error (a time-out included), code 600 "Sync service seems to
    // be not running." when the channel cannot be connected, or "No reply from the sync engine." when no
    // reply came.
    void fetchStatsForDrive(const Drive& drive, std::function<void(const nlohmann::json& statistics)> success,
                            std::function<void(const Error& error)> failure) override;

private:
    DKDesktopSyncStatsProvider(std::shared_ptr<DKIPCTransportProtocol> transport, DispatchQueuePtr callbacksQueue);
    // On the actions queue.
    Status connectIfNeeded();

    // Set once in the constructor.
    const std::shared_ptr<DKIPCTransportProtocol> m_transport;
    const DispatchQueuePtr m_actionsQueue;
    const DispatchQueuePtr m_callbacksQueue;
    Mutex m_mutex;
    bool m_connected GUARDED_BY(m_mutex) = false;
};
