// Turns a parameter dictionary into a percent-encoded query or form text with sorted top-level keys,
// shared by the query and form encoders.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

enum class BoolEncoding { numeric, literal };
enum class ArrayEncoding { brackets, noBrackets };

class QuerySerialization {
public:
    // parameters: a JSON object. Keys sorted ascending; nested objects become key[nested], arrays key[]
    // (brackets) or key (noBrackets); keys and values escaped with rfc3986QueryEscaped.
    static std::string query(const nlohmann::json& parameters, BoolEncoding boolEncoding, ArrayEncoding arrayEncoding);
    // Percent-encodes (UTF-8, upper-case hex) everything but ASCII letters, digits and - . _ ~ / ?.
    static std::string rfc3986QueryEscaped(std::string_view text);
};
