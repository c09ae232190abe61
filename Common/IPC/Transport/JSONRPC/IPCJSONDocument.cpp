#include "Common/IPC/Transport/JSONRPC/IPCJSONDocument.h"

#include <cmath>

#include "Common/JSON/JSONTextScanner.h"

namespace IPCJSONDocument {

namespace {

bool nestingWithinLimit(std::string_view bytes)
{
    int depth = 0;
    JSONTextScanner scanner;
    for (char c : bytes) {
        if (!scanner.isStructure(c))
            continue;
        if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

bool contentsValid(const nlohmann::json& value, int depth)
{
    if (depth > kMaxDepth)
        return false;
    switch (value.type()) {
    case nlohmann::json::value_t::object:
    case nlohmann::json::value_t::array:
        for (const auto& element : value)
            if (!contentsValid(element, depth + 1))
                return false;
        return true;
    case nlohmann::json::value_t::number_float:
        return std::isfinite(value.get<double>());
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
        return false;
    default:
        return true;
    }
}

}  // namespace

std::optional<nlohmann::json> parse(std::string_view bytes)
{
    if (bytes.empty() || !nestingWithinLimit(bytes))
        return std::nullopt;
    auto value = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (value.is_discarded() || !(value.is_object() || value.is_array()))
        return std::nullopt;
    return value;
}

std::optional<std::string> write(const nlohmann::json& value)
{
    if (!contentsValid(value, 0))
        return std::nullopt;
    try {
        return value.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // text that is not UTF-8
    }
}

bool isValidDocument(const nlohmann::json& value)
{
    return (value.is_object() || value.is_array()) && contentsValid(value, 0);
}

}  // namespace IPCJSONDocument
