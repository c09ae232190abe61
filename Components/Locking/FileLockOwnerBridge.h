// The owner of a lock as the application and the daemon hold, pass and show it: the user id as text, the
// names and the e-mail when known. The locking engine's own owner value is copied into it where a lock
// leaves the engine. One type for both programs.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Locking/FileLock.h"
#include "Platform/Error.h"

// Immutable value; thread-safe.
struct FileLockOwnerBridge {
    std::string id;  // the decimal text of the service's numeric user id
    std::string firstName;
    std::string lastName;
    std::optional<std::string> email;

    bool operator==(const FileLockOwnerBridge&) const = default;

    // Field by field from the engine's owner.
    static FileLockOwnerBridge fromEngine(const locking::FileLockOwner& owner);

    // The dictionary form {"id", "firstName", "lastName", "email"}: "id" and the names are required texts,
    // "email" an optional text (missing or null is none). Fails with the decoding error otherwise.
    static Expected<FileLockOwnerBridge> decodeFrom(const nlohmann::json& dictionary);
    // The dictionary form; "email" is left out when absent.
    Expected<nlohmann::json> encode() const;
};

using OVFileLockOwner = FileLockOwnerBridge;
