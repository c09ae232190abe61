// The credentials of one drive. Tokens travel to the file-system daemon in the reply to "drives_details";
// they are secrets: nothing here logs or prints them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// Value type; share as std::shared_ptr<Token> (equality is identity, as for the drive). Not synchronized:
// only refreshToken changes, and a token is not shared across threads while that happens.
struct Token {
    std::string UUID;         // the UUID of the drive the token belongs to
    std::string accessToken;  // authorizes the service's requests
    std::string domain;       // the domain address the user signed in to
    std::string refreshToken;
    std::optional<std::uint64_t> userId;
    std::string workgroupID;
};

// The token object of the "drives_details" reply: "uuid", "accessToken", "domain", "refreshToken",
// "userId" (a number; 0 when none), "workgroupId".
void to_json(nlohmann::json& json, const Token& token);
// Lenient, as the daemon reads the reply: a missing or non-text text key gives the empty text, a missing
// or negative "userId" none. Never throws.
void from_json(const nlohmann::json& json, Token& token);
