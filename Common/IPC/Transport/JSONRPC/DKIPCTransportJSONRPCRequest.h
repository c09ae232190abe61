// A JSON-RPC 2.0 request of the IPC channel: {"method", "params" (null when none), "jsonrpc": "2.0",
// "id": "id"}. Every request carries the same id; one call is in flight per client at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Common/IPC/Transport/DKIPCTransportProtocols.h"

// Value object: immutable after construction, safe to read from any thread.
class DKIPCTransportJSONRPCRequest : public DKIPCTransportRequestProtocol {
public:
    // params: an object, or null for none.
    static std::shared_ptr<DKIPCTransportJSONRPCRequest> requestWithMethodName(std::string methodName,
                                                                               nlohmann::json params = nullptr);
    DKIPCTransportJSONRPCRequest(std::string methodName, nlohmann::json params);
    // Reads a received frame; none unless it is a JSON object. "method" and "params" are taken as they
    // are (a missing member stays null); "jsonrpc" and "id" are not read.
    static std::shared_ptr<DKIPCTransportJSONRPCRequest> initWithRawData(std::string_view rawData);
    // The request class given to transports.
    static DKIPCTransportRequestClass requestClass();

    nlohmann::json requestDataObject() const override;
    Expected<std::string> rawData() const override;
    std::shared_ptr<DKIPCTransportResponseProtocol> generateResponseWithData(
        const std::optional<std::string>& data) const override;
    std::shared_ptr<DKIPCTransportResponseProtocol> generateResponseWithObject(
        const std::optional<nlohmann::json>& object) const override;

    // The method text; empty when the frame's "method" was missing or not text.
    std::string methodName() const;
    const nlohmann::json& params() const { return m_params; }
    int64_t requestId() const { return 0; }
    std::string description() const;

private:
    DKIPCTransportJSONRPCRequest(nlohmann::json method, nlohmann::json params, int);

    // Set once in the constructor.
    nlohmann::json m_method;
    nlohmann::json m_params;
};
