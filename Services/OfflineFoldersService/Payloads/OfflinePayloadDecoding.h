// Strict readers of the sync engine's JSON for the offline payloads: an integer is a whole number that fits
// in 64 signed bits and never a boolean; a member of another type than asked fails the payload, while a
// missing or null one takes the caller's default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Stateless helpers; thread-safe.
class OfflinePayloadDecoding {
public:
    static constexpr const char* kErrorDomain = "com.orvane.offline.payload.decoding";

    // A decoding error naming the key: "<key>: <what>".
    static Error error(const std::string& key, const std::string& what);
    // The integer value itself (for values already found).
    static Expected<std::int64_t> integer(const nlohmann::json& value, const std::string& key);
    // The member as an integer; none when missing or null.
    static Expected<std::optional<std::int64_t>> optionalInteger(const nlohmann::json& object, const char* key);
    // The member as a text; none when missing or null.
    static Expected<std::optional<std::string>> optionalText(const nlohmann::json& object, const char* key);
};
