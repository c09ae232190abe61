// The co-editing session attached to a lock held in the cloud: the partner application that runs it and
// the integrations that can join it. It travels inside lock information as JSON, or as base64 text of that
// JSON, and still reads the older form that named a single integration. One type for both programs.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Locking/FileLock.h"
#include "Platform/Error.h"

// Immutable value; thread-safe.
struct CollaborationBridge {
    std::string appId;
    std::vector<std::string> integrationIds;

    bool operator==(const CollaborationBridge&) const = default;

    static CollaborationBridge fromEngine(const locking::Collaboration& collaboration);
    locking::Collaboration toEngine() const;

    // {"appId": text, "integrationIds": [texts]}; when "integrationIds" is absent, null or empty, the older
    // "integrationId" text gives a list of one. Fails with a decoding error otherwise.
    static Expected<CollaborationBridge> fromJson(const nlohmann::json& json);
    // Writes "appId" and "integrationIds" (also when empty), never "integrationId".
    nlohmann::json toJson() const;
    // Standard base64 (no line breaks) of the UTF-8 JSON form; DecodeError::decodingBase64Failed for a text
    // that is not base64, the JSON decoding error for bytes that are not the JSON form.
    static Expected<CollaborationBridge> decodeFromBase64(const std::string& text);
    std::string base64() const;
};

using OVCollaboration = CollaborationBridge;
