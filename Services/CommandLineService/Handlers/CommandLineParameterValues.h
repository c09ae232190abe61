// How the preference, sync and skipped-file handlers read their parameters: a flag with the usual truth
// conversion of a JSON value, an integer that reads as 0 when missing or not a whole number, and a whole
// number's or text's decimal form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/IPC/IPCParameters.h"
#include "Common/UserInfo/DKUserPreferences.h"

namespace CommandLineParameterValues {

inline const nlohmann::json* value(const nlohmann::json& params, const char* key)
{
    if (!params.is_object())
        return nullptr;
    auto found = params.find(key);
    return found == params.end() || found->is_null() ? nullptr : &*found;
}

// true, a non-zero number, or a text such as "true", "YES" or "1"; a missing key reads as false.
inline bool flag(const nlohmann::json& params, const char* key)
{
    const auto* found = value(params, key);
    return found && DKUserPreferences::boolValue(*found);
}

// A whole number, or a text that is one; anything else (and a missing key) reads as 0. The calls' parameter
// table refuses other values before a handler reads them; this read never converts out of range.
inline std::int64_t integer(const nlohmann::json& params, const char* key)
{
    const auto* found = value(params, key);
    return found ? IPCParameters::integer(*found).value_or(0) : 0;
}

// A whole number's decimal text, or the text itself; none when missing or of another kind.
inline std::optional<std::string> decimalText(const nlohmann::json& params, const char* key)
{
    const auto* found = value(params, key);
    if (!found)
        return std::nullopt;
    if (found->is_string())
        return found->get<std::string>();
    if (auto whole = IPCParameters::integer(*found))
        return std::to_string(*whole);
    return std::nullopt;
}

}  // namespace CommandLineParameterValues
