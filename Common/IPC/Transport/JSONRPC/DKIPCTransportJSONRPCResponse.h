// A reply of the IPC channel: the server's result written as a bare JSON document, or an empty frame when
// there is no result. The reader also accepts a JSON-RPC envelope with "result", "id" and "error".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/IPC/Transport/DKIPCTransportProtocols.h"

// Value object: built once, read afterwards from any thread.
class DKIPCTransportJSONRPCResponse : public DKIPCTransportResponseProtocol {
public:
    // Stores the bytes and reads them (processResponse).
    static std::shared_ptr<DKIPCTransportJSONRPCResponse> initWithRawData(std::string rawData);
    // A reply written from a server result; none unless the object is a JSON object or array that can be
    // written (a bare text or number is not a reply).
    static std::shared_ptr<DKIPCTransportJSONRPCResponse> responseWithResponseObject(const nlohmann::json& object);

    Expected<std::string> rawData() const override { return m_rawResponseData; }
    const std::string& rawResponseData() const override { return m_rawResponseData; }
    const std::optional<nlohmann::json>& result() const override { return m_result; }
    const std::optional<Error>& error() const override { return m_error; }
    int64_t requestId() const { return m_requestId; }
    std::string description() const;

    explicit DKIPCTransportJSONRPCResponse(std::string rawData);

private:
    void processResponse();

    // Set once in the constructor.
    std::string m_rawResponseData;
    std::optional<nlohmann::json> m_result;
    int64_t m_requestId = 0;
    std::optional<Error> m_error;
};
