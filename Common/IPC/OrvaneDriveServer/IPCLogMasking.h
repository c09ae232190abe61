// What the IPC call log shows of a call: its name and its parameters with secret values masked by the
// loggers' one rule (LogRedaction), or no parameters at all for calls flagged as sensitive.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace IPCLogMasking {

// {"callName": method, "params": the masked description} or, for a sensitive call, {"callName"} alone.
nlohmann::json callLoggingParams(std::string_view method, const nlohmann::json& params);

}  // namespace IPCLogMasking
