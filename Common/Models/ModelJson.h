// Lenient readers of JSON members for models that take what a peer sent and default the rest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// Stateless helpers; thread-safe.
class ModelJson {
public:
    // The text under the key; the empty text when the object, the key or a text value is missing.
    static std::string text(const nlohmann::json& object, const char* key);
    // The flag under the key: a boolean, or a number other than 0; false when missing or of another type.
    static bool flag(const nlohmann::json& object, const char* key);
    // The non-negative integer under the key (an integral floating-point number too); none otherwise.
    static std::optional<std::uint64_t> unsignedNumber(const nlohmann::json& object, const char* key);
};
