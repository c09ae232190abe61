// Builds the application's server over the ZeroMQ transport with its serial callbacks queue.
#pragma once

#include <memory>

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServer.h"
#include "Common/IPC/Transport/DKIPCTransportConfiguration.h"

// Stateless.
struct OrvaneDriveServerFactory {
    static constexpr const char* kCallbacksQueueLabel = "com.orvane.ipc.server.callbacks.queue";
    // configuration: the server endpoint type. The server is not started.
    static std::shared_ptr<OrvaneDriveServer> serverWithTransportConfiguration(
        const DKIPCTransportConfiguration& configuration);
};
