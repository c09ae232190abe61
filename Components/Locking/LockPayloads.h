// The answers of the service's lock endpoints as read-only records, decoded strictly: keys exactly as
// written, members not named ignored, a missing, null or mistyped required member (or a co-editing text
// that is not base64 of the co-editing JSON) fails the whole answer. Private to the request executor.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Locking/FileLock.h"
#include "Platform/Error.h"

namespace LockPayloads {

// An owner record {"firstName", "lastName", "email" (optional), "id" (integer)}, as the engine's owner: the
// id becomes its decimal text.
Expected<locking::FileLockOwner> decodeOwner(const nlohmann::json& record, const char* key);

// The lock granted or renewed: {"lock_token": text, "timeout": number}.
struct LockFilePayload {
    std::string lockToken;
    double timeout = 0;
    static Expected<LockFilePayload> decode(const nlohmann::json& body);
};

// The body of a 423 answer to a lock request: {"lock_owner": owner}.
struct FileAlreadyLockedPayload {
    locking::FileLockOwner lockOwner;
    static Expected<FileAlreadyLockedPayload> decode(const nlohmann::json& body);
};

// The lock information of one file: {"lock": {"isLocked": bool, "owner": owner, "collaboration": base64}}.
struct LockForFilePayload {
    bool isLocked = false;
    std::optional<locking::FileLockOwner> owner;
    std::optional<locking::Collaboration> collaboration;
    static Expected<LockForFilePayload> decode(const nlohmann::json& body);
};

// The locked files of one folder: {"locks": [{"fileName", "lockOwner": owner, "collaboration": base64}]}.
struct LocksInDirectoryPayload {
    struct FilePayload {
        std::string fileName;
        locking::FileLockOwner lockOwner;
        std::optional<locking::Collaboration> collaboration;
    };
    std::vector<FilePayload> locks;
    static Expected<LocksInDirectoryPayload> decode(const nlohmann::json& body);
};

}  // namespace LockPayloads
