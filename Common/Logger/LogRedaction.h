// The one rule that keeps secrets out of logs, for every logger of every process: the levelled loggers,
// the legacy file logger, the general-actions log, the request logger and the IPC call log. A key is
// secret when, lower-cased and without "_", "-", "." and blanks, it contains one of kSecretKeyWords
// ("lockToken", "lock_token" and "Proxy-Authorization" all do). Values under such keys are masked at any
// depth in objects and arrays, and so are such values inside message texts ("Authorization: ...",
// "token=...", "\"password\":\"...\"").
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Stateless.
class LogRedaction {
public:
    // What replaces every secret value.
    static constexpr const char* kMask = "<redacted>";
    // The words that make a key secret, compared with the key lower-cased and without separators.
    static constexpr std::array<std::string_view, 7> kSecretKeyWords = {
        "password", "passwd", "token", "authorization", "cookie", "secret", "authcode"};

    // Whether a parameter key, header name or query item name names a secret.
    static bool isSecretKey(std::string_view key);
    // The params with every secret value (at any depth, in objects and arrays) replaced by kMask, and
    // every string value passed through redactText.
    static nlohmann::json redactParams(const nlohmann::json& params);
    // The text with the value after every secret key followed by "=" or ":" replaced by kMask: query
    // items, form items, JSON members and header lines (an "Authorization" or "Cookie" line to its end).
    static std::string redactText(const std::string& text);
    // Whether the text holds a value that redactText masks.
    static bool textHasSecret(const std::string& text);
};
