#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCResponse.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportError.h"
#include "Common/IPC/Transport/JSONRPC/IPCJSONDocument.h"

namespace {

// The integer that the leading digits of a text spell ("12ab" -> 12, "id" -> 0), with an optional sign.
int64_t leadingInteger(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        int digit = text[i] - '0';
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10)
            return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

int64_t integerValue(const nlohmann::json& value)
{
    if (value.is_number_integer())
        return value.is_number_unsigned()
                   ? static_cast<int64_t>(std::min<uint64_t>(value.get<uint64_t>(),
                                                             std::numeric_limits<int64_t>::max()))
                   : value.get<int64_t>();
    if (value.is_number_float()) {
        double number = value.get<double>();
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            return 0;
        return static_cast<int64_t>(number);
    }
    if (value.is_string())
        return leadingInteger(value.get<std::string>());
    return 0;
}

}  // namespace

std::shared_ptr<DKIPCTransportJSONRPCResponse> DKIPCTransportJSONRPCResponse::initWithRawData(std::string rawData)
{
    return std::make_shared<DKIPCTransportJSONRPCResponse>(std::move(rawData));
}

std::shared_ptr<DKIPCTransportJSONRPCResponse> DKIPCTransportJSONRPCResponse::responseWithResponseObject(
    const nlohmann::json& object)
{
    if (!object.is_object() && !object.is_array())
        return nullptr;
    auto bytes = IPCJSONDocument::write(object);
    if (!bytes)
        return nullptr;
    return initWithRawData(std::move(*bytes));
}

DKIPCTransportJSONRPCResponse::DKIPCTransportJSONRPCResponse(std::string rawData)
    : m_rawResponseData(std::move(rawData))
{
    processResponse();
}

void DKIPCTransportJSONRPCResponse::processResponse()
{
    auto document = IPCJSONDocument::parse(m_rawResponseData);
    if (!document) {
        m_error = DKIPCTransportError::errorWithDeserializationError();
        return;
    }
    if (document->is_object() && document->contains("result")) {
        m_result = (*document)["result"];
        if (auto it = document->find("id"); it != document->end())
            m_requestId = integerValue(*it);
    } else {
        m_result = *document;
        if (document->is_array())
            return;
    }
    auto it = document->find("error");
    if (it == document->end())
        return;
    if (it->is_string())
        m_error = DKIPCTransportError::errorWithErrorMessage(it->get<std::string>());
    else if (it->is_object())
        m_error = DKIPCTransportError::errorWithServerSideJSONRPCError(*it);
    else
        m_error = DKIPCTransportError::errorWithServerSideJSONRPCError(nlohmann::json::object());
}

std::string DKIPCTransportJSONRPCResponse::description() const
{
    char address[32];
    std::snprintf(address, sizeof(address), "%p", static_cast<const void*>(this));
    auto replace = nlohmann::json::error_handler_t::replace;
    return std::string("<DKIPCTransportJSONRPCResponse: [") + address + "]self.rawResponseData=" +
           std::to_string(m_rawResponseData.size()) + " bytes, self.result=" +
           (m_result ? m_result->dump(-1, ' ', false, replace) : "(null)") +
           ", self.requestId=" + std::to_string(m_requestId) +
           ", self.error=" + (m_error ? m_error->description() : "(null)") + ">";
}
