#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCRequest.h"

#include <cstdio>

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportError.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCResponse.h"
#include "Common/IPC/Transport/JSONRPC/IPCJSONDocument.h"

std::shared_ptr<DKIPCTransportJSONRPCRequest> DKIPCTransportJSONRPCRequest::requestWithMethodName(
    std::string methodName, nlohmann::json params)
{
    return std::make_shared<DKIPCTransportJSONRPCRequest>(std::move(methodName), std::move(params));
}

DKIPCTransportJSONRPCRequest::DKIPCTransportJSONRPCRequest(std::string methodName, nlohmann::json params)
    : m_method(std::move(methodName)), m_params(std::move(params))
{
}

DKIPCTransportJSONRPCRequest::DKIPCTransportJSONRPCRequest(nlohmann::json method, nlohmann::json params, int)
    : m_method(std::move(method)), m_params(std::move(params))
{
}

std::shared_ptr<DKIPCTransportJSONRPCRequest> DKIPCTransportJSONRPCRequest::initWithRawData(std::string_view rawData)
{
    auto document = IPCJSONDocument::parse(rawData);
    if (!document || !document->is_object())
        return nullptr;
    nlohmann::json method = document->contains("method") ? (*document)["method"] : nlohmann::json();
    nlohmann::json params = document->contains("params") ? (*document)["params"] : nlohmann::json();
    return std::shared_ptr<DKIPCTransportJSONRPCRequest>(
        new DKIPCTransportJSONRPCRequest(std::move(method), std::move(params), 0));
}

DKIPCTransportRequestClass DKIPCTransportJSONRPCRequest::requestClass()
{
    return [](std::string_view rawData) -> std::shared_ptr<DKIPCTransportRequestProtocol> {
        return initWithRawData(rawData);
    };
}

nlohmann::json DKIPCTransportJSONRPCRequest::requestDataObject() const
{
    return {{"method", m_method}, {"params", m_params}, {"jsonrpc", "2.0"}, {"id", "id"}};
}

Expected<std::string> DKIPCTransportJSONRPCRequest::rawData() const
{
    auto bytes = IPCJSONDocument::write(requestDataObject());
    if (!bytes)
        return makeUnexpected(Error::make("NSCocoaErrorDomain", 3840, "Invalid value in JSON write."));
    return *bytes;
}

std::shared_ptr<DKIPCTransportResponseProtocol> DKIPCTransportJSONRPCRequest::generateResponseWithData(
    const std::optional<std::string>& data) const
{
    if (!data)
        return nullptr;
    return DKIPCTransportJSONRPCResponse::initWithRawData(*data);
}

std::shared_ptr<DKIPCTransportResponseProtocol> DKIPCTransportJSONRPCRequest::generateResponseWithObject(
    const std::optional<nlohmann::json>& object) const
{
    if (!object)
        return nullptr;
    return DKIPCTransportJSONRPCResponse::responseWithResponseObject(*object);
}

std::string DKIPCTransportJSONRPCRequest::methodName() const
{
    return m_method.is_string() ? m_method.get<std::string>() : std::string();
}

std::string DKIPCTransportJSONRPCRequest::description() const
{
    char address[32];
    std::snprintf(address, sizeof(address), "%p", static_cast<const void*>(this));
    return std::string("<DKIPCTransportJSONRPCRequest: [") + address + "]self.methodName=" + methodName() +
           ", self.params=" + m_params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
           ", self.requestId=0>";
}
