// Reading and writing the JSON documents of the IPC channel. Input comes from other processes, so
// reading never throws and refuses documents nested deeper than kMaxDepth before the recursive parser
// sees them (a frame of a few megabytes of "[" would otherwise exhaust a worker thread's stack).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace IPCJSONDocument {

inline constexpr int kMaxDepth = 256;  // far beyond any document the system writes

// A top-level object or array; none for anything else (fragments, invalid UTF-8, too deep, empty).
std::optional<nlohmann::json> parse(std::string_view bytes);
// Compact UTF-8; none when the value cannot be written (invalid UTF-8 text, a number that is not finite).
std::optional<std::string> write(const nlohmann::json& value);
// True when the value is an object or array whose contents JSON can carry.
bool isValidDocument(const nlohmann::json& value);

}  // namespace IPCJSONDocument
