// Small helpers every command-line handler shares: reading text and flag parameters, and the reply shapes
// ({"error": text}, {"status": text}, {"payload": data}).
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace CommandLineHandlerSupport {

inline constexpr const char* kCommandIdentifierKey = "commandIdentifier";
inline constexpr const char* kDrivesUnavailable = "Drives are not available";
inline constexpr const char* kOfflineFoldersUnavailable = "Offline folders are not available";
inline constexpr const char* kServiceEnded = "The command-line service has ended";

// The text under the key; none when missing or not a text.
inline std::optional<std::string> text(const nlohmann::json& params, const char* key)
{
    if (!params.is_object())
        return std::nullopt;
    auto found = params.find(key);
    if (found == params.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

inline std::string commandIdentifier(const nlohmann::json& params)
{
    return text(params, kCommandIdentifierKey).value_or("");
}

inline nlohmann::json errorReply(const std::string& message) { return {{"error", message}}; }
inline nlohmann::json statusReply(const std::string& message) { return {{"status", message}}; }

}  // namespace CommandLineHandlerSupport
