// One event of the cloud's event list; every member is optional.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

struct RedEvent {
    static constexpr const char* kDeleteFolderAction = "DELETE_FOLDER";
    static constexpr const char* kOwnActionSource = "OVD";
    static constexpr const char* kErrorDomain = "RedEvent.DecodingError";

    std::optional<std::string> action;
    std::optional<std::string> actionSource;
    std::optional<std::string> syncClientId;
    std::optional<std::string> targetFilePath;
    std::optional<std::uint64_t> userId;

    // Fails for an element that is not an object and for a member of the wrong type (null counts as absent).
    static Expected<RedEvent> decodeFrom(const nlohmann::json& object);
};
