// The four lock-status reports a file-system daemon sends the application whenever its lock storage
// changes, one JSON-RPC request each with one of these payloads as its parameters. The daemon encodes
// them, the application decodes them. Every member is required; unknown members are ignored. Times are
// seconds since 2001-01-01 00:00:00 UTC. Lock tokens never cross: local locks travel without theirs.
#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "Locking/FileLockStatus.h"
#include "Locking/FileLocksStoragePolicy.h"
#include "Platform/Error.h"

// Plain immutable values; thread-safe.
struct IPCRequests {
    IPCRequests() = delete;

    // One status was stored for one path.
    struct DidStoreLockStatus {
        static constexpr const char* kMethod = "locking_did_store_lock_status";
        std::string driveId;
        locking::FileLockStatus status;
        std::string path;
        locking::FileLocksStoragePolicy policy;
        locking::TimePoint timestamp;

        nlohmann::json toJson() const;
        static Expected<DidStoreLockStatus> fromJson(const nlohmann::json& params);
    };

    // The statuses of a directory's items were stored at once; "statuses" is keyed by the item's path.
    struct DidStoreLockStatuses {
        static constexpr const char* kMethod = "locking_did_store_lock_statuses";
        std::string driveId;
        std::map<std::string, locking::FileLockStatus> statuses;  // item path -> status
        std::string directory;
        locking::FileLocksStoragePolicy policy;
        locking::TimePoint timestamp;

        nlohmann::json toJson() const;
        static Expected<DidStoreLockStatuses> fromJson(const nlohmann::json& params);
    };

    // The stored status of one path was removed.
    struct DidClearLockStatus {
        static constexpr const char* kMethod = "locking_did_clear_lock_status";
        std::string driveId;
        std::string path;

        nlohmann::json toJson() const;
        static Expected<DidClearLockStatus> fromJson(const nlohmann::json& params);
    };

    // The statuses learnt from the cloud were dropped (the daemon's own locks stay).
    struct DidClearRemoteLockStatuses {
        static constexpr const char* kMethod = "locking_did_clear_remote_lock_statuses";
        std::string driveId;

        nlohmann::json toJson() const;
        static Expected<DidClearRemoteLockStatuses> fromJson(const nlohmann::json& params);
    };
};
