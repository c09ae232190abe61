/*
 * Wraps method() and params() in one JSON-RPC request and returns the transport's result
 * unchanged; null params are replaced by {} first.
 */
#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCRequest.h"

Expected<std::shared_ptr<DKIPCTransportResponseProtocol>> DKDesktopSyncAction::executeWithTransport(
    DKIPCTransportProtocol& transport) const
{
    auto parameters = params();
    if (parameters.is_null())
        parameters = nlohmann::json::object();
    return transport.executeRequest(DKIPCTransportJSONRPCRequest(method(), std::move(parameters)));
}
