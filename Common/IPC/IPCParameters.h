// Checked reads of the parameters of an IPC call. A call's parameters come from another process and may
// be of any JSON kind; a handler that read them unchecked would take a missing key as its default, a text
// where a number belongs as 0, and a number too large for an integer as undefined behaviour. These reads
// say instead which parameter does not fit, so that the call can be refused before it changes anything.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace IPCParameters {

enum class Kind {
    text,       // a JSON text
    integer,    // a whole number within [minimum, maximum]: a JSON integer, a float without fraction, or a
                // text that is a whole decimal integer
    flag,       // read with the usual truth conversion: a boolean, a number or a text (not an object/array)
    textArray,  // an array whose elements are all texts
};

struct Expectation {
    const char* key;
    Kind kind;
    bool required = false;
    std::int64_t minimum = std::numeric_limits<std::int64_t>::min();
    std::int64_t maximum = std::numeric_limits<std::int64_t>::max();
};

// The value's whole number when it is one within [minimum, maximum]; none for any other value (a
// fraction, a number out of range, infinity, a text with anything besides an optional sign and digits).
std::optional<std::int64_t> integer(const nlohmann::json& value,
                                    std::int64_t minimum = std::numeric_limits<std::int64_t>::min(),
                                    std::int64_t maximum = std::numeric_limits<std::int64_t>::max());

// The value under the key; none when the key is missing, its value is null, or params is no object.
const nlohmann::json* find(const nlohmann::json& params, const char* key);

// The first expectation that params does not meet, as a message for the caller ("Missing parameter
// \"address\"", "Invalid parameter \"port\": expected an integer from 1 to 65535"); none when every one
// is met. Parameters that are null or absent count as missing; keys not named are ignored. Params that
// are null count as an empty object; params of any other kind than an object meet no expectation.
std::optional<std::string> problem(const nlohmann::json& params, const std::vector<Expectation>& expectations);

}  // namespace IPCParameters
