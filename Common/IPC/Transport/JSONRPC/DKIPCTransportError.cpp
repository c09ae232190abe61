/*
 * Builds the transport layer's errors, either with the fixed deserialization code or from the
 * "error" member of a reply. Reading a peer's error object never fails on a missing or mistyped
 * member; the default set beforehand simply stays.
 */
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportError.h"

#include <cmath>
#include <cstdlib>

Error DKIPCTransportError::errorWithDeserializationError(const std::optional<Error>&)
{
    return Error::make(kDomain, kDeserializationCode, "Deserialization error.");
}

Error DKIPCTransportError::errorWithErrorMessage(const std::string& message)
{
    return Error::make(kDomain, kDeserializationCode, message);
}

Error DKIPCTransportError::errorWithServerSideJSONRPCError(const nlohmann::json& errorObject)
{
    int code = 0;
    std::string message = "Serverside error.";
    nlohmann::json data = "";
    if (errorObject.is_object()) {
        if (auto it = errorObject.find("code"); it != errorObject.end()) {
            // A code that is neither a number nor a text is read as missing.
            if (it->is_number_integer()) {
                code = static_cast<int>(it->get<int64_t>());
            } else if (it->is_number_float()) {
                double value = it->get<double>();
                // Converting a double outside int's range is undefined, so the bound lies just
                // under 2147483647. The fraction is cut off: -12.7 gives -12, while 3e9 gives 0.
                code = std::isfinite(value) && std::fabs(value) < 2e9 ? static_cast<int>(value) : 0;
            } else if (it->is_string()) {
                // strtol reads leading digits and ignores the rest: "12abc" gives 12 and "abc"
                // gives 0.
                code = static_cast<int>(std::strtol(it->get_ref<const std::string&>().c_str(), nullptr, 10));
            }
        }
        if (auto it = errorObject.find("message"); it != errorObject.end() && it->is_string())
            message = it->get<std::string>();
        if (auto it = errorObject.find("data"); it != errorObject.end())
            data = *it;
    }
    return Error::make(kDomain, code, message, {{kDataKey, data}});
}
