// Keeps secrets out of the IPC logs: every value whose key contains "password" or "token" (in any case,
// at any depth) is replaced by a mask, and the parameters of calls flagged as sensitive are left out.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace IPCLogMasking {

inline constexpr const char* kMask = "********";

// A copy of the parameters with every secret value masked.
nlohmann::json maskedParams(const nlohmann::json& params);
// {"callName": method, "params": the masked description} or, for a sensitive call, {"callName"} alone.
nlohmann::json callLoggingParams(std::string_view method, const nlohmann::json& params);

}  // namespace IPCLogMasking
