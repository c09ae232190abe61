// Who holds a document: the application's question to the lock-status service, asked by the open-file
// pipeline's remote-lock step and the integration actions.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Components/Locking/RemoteFileLockBridge.h"
#include "Platform/Error.h"

struct Drive;

// Implemented by LockingService. Thread-safe: may be called from any thread.
class OVLockStatusFetcher {
public:
    // The lock another party holds (none when the path is unlocked or locked through this client) and no
    // error; or no lock and the error. Called exactly once, on any queue, never before
    // fetchFileLockFor returns for a drive that is not known.
    using Completion = std::function<void(std::optional<OVRemoteFileLock> lock, std::optional<Error> error)>;

    virtual ~OVLockStatusFetcher() = default;

    // path: the file's path inside the drive as the cloud names it ("/Shared/Plan.docx").
    virtual void fetchFileLockFor(const Drive& drive, const std::string& path, Completion completion) = 0;
};
