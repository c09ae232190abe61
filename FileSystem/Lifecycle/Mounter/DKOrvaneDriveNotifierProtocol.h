// How the mounter reports the file-system status of its drive to the application (the IPC call
// "filesystem_status"); the daemon's notifier implements it.
#pragma once

#include <functional>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// The status values of "filesystem_status" that the mounter posts.
enum class OrvaneFileSystemStatus : int { mounted = 0, mountFailed = 1, unmounted = 2, unmountFailed = 3 };

// Thread-safe: all methods. The completion runs once, after success or failure alike.
class DKOrvaneDriveNotifierProtocol {
public:
    virtual ~DKOrvaneDriveNotifierProtocol() = default;
    virtual void postStatus(OrvaneFileSystemStatus status, const nlohmann::json& info,
                            std::function<void(const std::optional<Error>& error)> completion) = 0;
};
