// The bounds a device-action reply must keep before anything of it is used. A reply that breaks one is
// refused whole: no entry of it becomes an action, is confirmed or changes what is stored.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Stateless.
class DKRemoteActionPayload {
public:
    static constexpr const char* kErrorDomain = "com.orvane.remote.action.payload";
    static constexpr std::size_t kMaximumReplyBytes = 1024 * 1024;  // larger replies are not parsed
    static constexpr std::size_t kMaximumEntries = 100;
    static constexpr std::size_t kMaximumTextBytes = 255;  // "actionId" and "actionName"

    // The reply's JSON object; fails (naming why) for a body over kMaximumReplyBytes or one that is not a
    // JSON object.
    [[nodiscard]] static Expected<nlohmann::json> parseReply(const std::string& body);
    // The entries of the reply's "payload": none when it has no "payload"; fails for a non-array
    // "payload", more than kMaximumEntries entries or an entry that checkEntry refuses.
    [[nodiscard]] static Expected<std::vector<nlohmann::json>> entriesOfReply(const nlohmann::json& reply);
    // An entry must be an object whose "deviceAction" is an object with "actionId" and "actionName" texts of
    // 1 to kMaximumTextBytes bytes, the name one of the three this client runs.
    [[nodiscard]] static Status checkEntry(const nlohmann::json& entry);
    static bool isKnownActionName(const std::string& name);
};
