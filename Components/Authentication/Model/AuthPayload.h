// The decoded token answer of a sign-in: tokens and user details. Holds secrets: it is never logged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Value type; every field is optional.
struct AuthPayload {
    static constexpr const char* kErrorDomain = "com.orvane.login.authPayload.coding";

    std::optional<std::uint64_t> userId;       // "userId"
    std::optional<std::string> host;           // "host"
    std::optional<std::string> username;       // "username"
    std::optional<std::string> deviceId;       // "deviceId"
    std::optional<std::string> domain;         // "domain"
    std::optional<std::string> accessToken;    // "access_token"
    std::optional<std::string> refreshToken;   // "refresh_token"
    std::optional<std::string> workgroupId;    // "workgroupId"

    // A missing key leaves its field empty; a present key of the wrong type fails the decoding.
    static Expected<AuthPayload> decode(const nlohmann::json& json);
    nlohmann::json encode() const;
};
