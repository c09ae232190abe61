// Builds a client over the ZeroMQ transport with its serial callbacks queue.
#pragma once

#include <memory>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"
#include "Common/IPC/Transport/DKIPCTransportConfiguration.h"

// Stateless.
struct OrvaneDriveClientFactory {
    static constexpr const char* kCallbacksQueueLabel = "com.orvane.ipc.client.callbacks.queue";
    // configuration: the client endpoint type. The client is not connected yet.
    static std::shared_ptr<OrvaneDriveClient> clientWithTransportConfiguration(
        const DKIPCTransportConfiguration& configuration);
};
