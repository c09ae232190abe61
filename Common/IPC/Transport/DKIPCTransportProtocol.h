// The interface of an IPC transport: a server answers requests and publishes notifications; a client
// makes blocking calls and receives notifications.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "Common/IPC/Transport/DKIPCTransportProtocols.h"
#include "Platform/Error.h"

class DKIPCTransportProtocol {
public:
    // Takes a request's data object; returns the result document, or none for an empty reply.
    using IncomingDataBlock = std::function<std::optional<nlohmann::json>(const nlohmann::json& requestDataObject)>;
    using IncomingNotificationBlock =
        std::function<void(const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification)>;

    virtual ~DKIPCTransportProtocol() = default;

    // Binds (server) or connects (client) as the configuration's endpoint type says.
    virtual Status run() = 0;
    // Client: stops the reader and closes the request socket. Server: does nothing.
    virtual Status close() = 0;
    // Client: sends the request and waits for its reply (bounded by the configured time-out). A
    // response, or none when the receive failed; the error for send failures and time-outs.
    virtual Expected<std::shared_ptr<DKIPCTransportResponseProtocol>> executeRequest(
        const DKIPCTransportRequestProtocol& request) = 0;
    // Server: must be set before run(); called on worker threads, up to five at once.
    virtual void listenForIncomingDataWithBlock(IncomingDataBlock block) = 0;
    // Server: sends one notification to every subscribed client.
    virtual Status postNotification(const DKIPCTransportNotificationProtocol& notification) = 0;
    // Client: may be set at any time; called on the transport's callbacks queue.
    virtual void listenForIncomingNotificationWithBlock(IncomingNotificationBlock block) = 0;
};
