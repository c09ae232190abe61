// Strict decoding of the support-log service's JSON replies into the support values: a reply must be a
// JSON object and each required key must hold text (key names compare with case; other keys are ignored).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

class SupportJSONDecoding {
public:
    static constexpr const char* kErrorDomain = "DecodingError";
    static constexpr int kDataCorrupted = 4864;  // not JSON, or not an object
    static constexpr int kValueMissing = 4865;   // a required key is absent or of another kind

    // The reply body parsed as a JSON object.
    static Expected<nlohmann::json> object(const std::string& body, const std::string& typeName);
    // The text under `key`; fails when the key is absent or its value is not text.
    static Expected<std::string> requiredText(const nlohmann::json& object, const std::string& key,
                                              const std::string& typeName);
};
