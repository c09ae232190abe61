// The record of one device action as the service sends it: the entry of the device-action list with its
// known keys read out and the entry itself kept for storage.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// Value type; immutable once built.
struct DKRemoteActionDetails {
    using Date = std::chrono::system_clock::time_point;

    std::optional<std::string> actionId;
    std::optional<std::string> actionName;
    nlohmann::json actionStatus;
    nlohmann::json actionDescription;
    std::optional<std::string> actionUserName;
    std::optional<std::string> actionWorkgroupName;
    nlohmann::json actionExtras;
    std::optional<Date> creationTime;
    std::optional<Date> lastUpdateTime;
    std::optional<std::string> deviceId;
    nlohmann::json initiatorId;
    nlohmann::json orderIndex;
    nlohmann::json pending;
    std::optional<std::int64_t> uid;
    bool urgent = false;  // an entry without "urgent" is not urgent
    std::optional<std::string> workgroupId;
    nlohmann::json originalPayload;

    // Whether this is a remote wipe of the account: "remotewipe" with this workgroup id and a uid whose
    // decimal text is the user id. A missing workgroup id or uid matches nothing.
    bool isRemoteWipeOf(const std::string& workgroupId, const std::string& userId) const;

    // Reads the entry's "deviceAction" and "userNameWorkgroupNamePair" members; a missing member or one of
    // another kind is absent. Never fails.
    static DKRemoteActionDetails fromPayload(const nlohmann::json& entry);
    // "yyyy-MM-dd'T'HH:mm:ss.SSSZ" with a numeric zone ("+0200", also "+02:00" and "Z"); none otherwise.
    static std::optional<Date> parseDate(const std::string& text);
};
