// How the preference, sync and skipped-file handlers read their parameters: a flag with the usual truth
// conversion of a JSON value, an integer that reads as 0 when missing or not numeric, and a number's or
// text's decimal form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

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

// A number's integer part, or a text's leading integer; anything else (and a missing key) reads as 0.
inline std::int64_t integer(const nlohmann::json& params, const char* key)
{
    const auto* found = value(params, key);
    if (!found)
        return 0;
    if (found->is_number_float())
        return static_cast<std::int64_t>(found->get<double>());
    return DKUserPreferences::integerValue(*found);
}

// A number's decimal text, or the text itself; none when missing or of another kind.
inline std::optional<std::string> decimalText(const nlohmann::json& params, const char* key)
{
    const auto* found = value(params, key);
    if (!found)
        return std::nullopt;
    if (found->is_string())
        return found->get<std::string>();
    if (found->is_number_integer())
        return found->dump();
    if (found->is_number_float())
        return std::to_string(static_cast<std::int64_t>(found->get<double>()));
    return std::nullopt;
}

}  // namespace CommandLineParameterValues
