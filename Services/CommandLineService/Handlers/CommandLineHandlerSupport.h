// Small helpers every command-line handler shares: reading text parameters, and the reply shapes
// ({"error": text}, {"status": text}, {"payload": rows}) with the one answer to a collaborator's failure.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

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
inline nlohmann::json payloadReply(nlohmann::json payload) { return {{"payload", std::move(payload)}}; }

// The answer to a list call: {"payload": [...]} with row(entry) for each entry in order, leaving out the
// entries for which row answers none; a failed read answers {"error": its message}.
template <typename Entries, typename Row>
nlohmann::json listReply(const Expected<Entries>& entries, Row&& row)
{
    if (!entries)
        return errorReply(entries.error().message);
    auto payload = nlohmann::json::array();
    for (const auto& entry : *entries) {
        if constexpr (std::is_same_v<std::invoke_result_t<Row&, decltype(entry)>, std::optional<nlohmann::json>>) {
            if (auto object = row(entry))
                payload.push_back(std::move(*object));
        } else {
            payload.push_back(row(entry));
        }
    }
    return payloadReply(std::move(payload));
}

}  // namespace CommandLineHandlerSupport
