// One request to the external sync engine: a method name and its parameter object, sent as one JSON-RPC
// request through the engine's transport. The request objects of Actions/ derive from it; each is built
// for one call, holds the values it needs and nothing else, and neither parses nor checks the reply.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/IPC/Transport/DKIPCTransportProtocol.h"

// Value objects: immutable after construction, readable from any thread.
class DKDesktopSyncAction {
public:
    virtual ~DKDesktopSyncAction() = default;
    virtual std::string method() const = 0;
    // The "params" object ({} for requests without parameters).
    virtual nlohmann::json params() const = 0;
    // Sends {"method", "params", "jsonrpc": "2.0", "id": "id"} and waits for the reply (bounded by the
    // transport's time-out): the response, none when no reply frame came, or the transport's error.
    Expected<std::shared_ptr<DKIPCTransportResponseProtocol>> executeWithTransport(DKIPCTransportProtocol& transport) const;
};
