// The kinds of the parameters of every "cli_" call, checked before the call reaches its handler: a call
// with a parameter of another kind (a number where a text belongs, an object as a flag, a port of "x"),
// with a number out of range, or without a parameter its handler would otherwise take a default for, is
// refused with an "error" reply and changes nothing.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace CommandLineCallParameters {

// The "error" reply refusing the call; none when its parameters fit (and for methods without a table).
std::optional<nlohmann::json> refusal(const std::string& method, const nlohmann::json& params);

}  // namespace CommandLineCallParameters
