// Keeps secrets out of log records: values of parameters whose key names a token, a password or an
// authorization header are masked, and so are such values inside message texts ("Authorization: ...",
// "token=...", "\"password\":\"...\""). Every logger applies it before its backends see a record.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

class LogRedaction {
public:
    static constexpr const char* kMask = "<redacted>";

    // Whether a parameter key names a secret (case-insensitive: "token", "password", "authorization").
    static bool isSecretKey(const std::string& key);
    // The params with every secret value (at any depth) replaced by kMask.
    static nlohmann::json redactParams(const nlohmann::json& params);
    // The text with secret values replaced by kMask.
    static std::string redactText(const std::string& text);
};
