#include "Common/IPC/OrvaneDriveServer/IPCLogMasking.h"

#include <algorithm>
#include <cctype>

#include "Common/IPCNames/OVGeneralEvent.h"

namespace IPCLogMasking {

namespace {

bool isSecretKey(const std::string& key)
{
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("password") != std::string::npos || lower.find("token") != std::string::npos;
}

nlohmann::json mask(const nlohmann::json& value, int depth)
{
    constexpr int kMaxDepth = 300;  // documents this deep were refused when read
    if (depth > kMaxDepth)
        return kMask;
    if (value.is_object()) {
        nlohmann::json result = nlohmann::json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            result[it.key()] = isSecretKey(it.key()) ? nlohmann::json(kMask) : mask(it.value(), depth + 1);
        return result;
    }
    if (value.is_array()) {
        nlohmann::json result = nlohmann::json::array();
        for (const auto& element : value)
            result.push_back(mask(element, depth + 1));
        return result;
    }
    return value;
}

}  // namespace

nlohmann::json maskedParams(const nlohmann::json& params)
{
    return mask(params, 0);
}

nlohmann::json callLoggingParams(std::string_view method, const nlohmann::json& params)
{
    nlohmann::json logged = {{"callName", std::string(method)}};
    if (!OVGeneralEvent::isInformationSensitiveFor(method))
        logged["params"] = maskedParams(params).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return logged;
}

}  // namespace IPCLogMasking
