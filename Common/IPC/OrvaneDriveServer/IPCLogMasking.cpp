/*
 * Builds the log entry for one call, asking first whether the method's parameters may be shown.
 */
#include "Common/IPC/OrvaneDriveServer/IPCLogMasking.h"

#include <string>

#include "Common/IPCNames/OVGeneralEvent.h"
#include "Common/Logger/LogRedaction.h"

namespace IPCLogMasking {

nlohmann::json callLoggingParams(std::string_view method, const nlohmann::json& params)
{
    nlohmann::json logged = {{"callName", std::string(method)}};
    // The replace handler swaps invalid UTF-8 for a replacement character; the strict default
    // would throw out of a logging statement.
    if (!OVGeneralEvent::isInformationSensitiveFor(method))
        logged["params"] = LogRedaction::redactParams(params).dump(-1, ' ', false,
                                                                   nlohmann::json::error_handler_t::replace);
    return logged;
}

}  // namespace IPCLogMasking
