#include "Modules/Networking/APIClient/BackendService/QuerySerialization.h"

#include "Platform/Text/PercentEncoding.h"
#include "Platform/Text/JsonText.h"

#include <cctype>
#include <utility>
#include <vector>

namespace {
using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string leafText(const nlohmann::json& value, BoolEncoding boolEncoding)
{
    if (value.is_boolean())
        return boolEncoding == BoolEncoding::numeric ? (value.get<bool>() ? "1" : "0")
                                                     : (value.get<bool>() ? "true" : "false");
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return "";
    return jsonText(value);
}

void components(const std::string& key, const nlohmann::json& value, BoolEncoding boolEncoding,
                ArrayEncoding arrayEncoding, Pairs& out)
{
    if (value.is_object()) {
        for (const auto& [nestedKey, nestedValue] : value.items())
            components(key + "[" + nestedKey + "]", nestedValue, boolEncoding, arrayEncoding, out);
    } else if (value.is_array()) {
        for (const auto& element : value)
            components(arrayEncoding == ArrayEncoding::brackets ? key + "[]" : key, element, boolEncoding,
                       arrayEncoding, out);
    } else {
        out.emplace_back(QuerySerialization::rfc3986QueryEscaped(key),
                         QuerySerialization::rfc3986QueryEscaped(leafText(value, boolEncoding)));
    }
}
}

std::string QuerySerialization::rfc3986QueryEscaped(std::string_view text)
{
    return percentEncoded(text, [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == '?';
    });
}

std::string QuerySerialization::query(const nlohmann::json& parameters, BoolEncoding boolEncoding,
                                      ArrayEncoding arrayEncoding)
{
    Pairs pairs;
    if (parameters.is_object()) {
        // nlohmann's object keeps its keys sorted by byte order.
        for (const auto& [key, value] : parameters.items())
            components(key, value, boolEncoding, arrayEncoding, pairs);
    }
    std::string result;
    for (const auto& [key, value] : pairs) {
        if (!result.empty())
            result.push_back('&');
        result += key;
        result.push_back('=');
        result += value;
    }
    return result;
}
