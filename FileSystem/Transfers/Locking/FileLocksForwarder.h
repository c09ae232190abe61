// The locking engine's storage listener in the daemon: every lock status the engine stores or clears is
// sent to the application as an IPC call ("locking_did_store_lock_status", "locking_did_store_lock_statuses",
// "locking_did_clear_lock_status", "locking_did_clear_remote_lock_statuses") with the drive id, so that
// the application knows the same statuses. Fire and forget; lock tokens are withheld from the payloads.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "Locking/FileLocksStorageListener.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Thread-safe: copies the arguments and sends from its queue, so a slow IPC client never blocks the engine.
class FileLocksForwarder final : public locking::FileLocksStorageListener {
public:
    // The IPC client's call block: method and parameters, no reply handling. Empty: nothing is sent.
    using Call = std::function<void(const std::string& method, const nlohmann::json& params)>;

    // dispatchQueue: the daemon passes a global queue of utility quality of service.
    FileLocksForwarder(DispatchQueuePtr dispatchQueue, Call call, std::string driveId);

    void didStoreLockStatus(const locking::FileLockStatus& status, const std::string& path,
                            const locking::FileLocksStoragePolicy& policy, locking::TimePoint timestamp) override;
    void didStoreLockStatuses(const locking::FileLockStatusesByName& statuses, const std::string& directory,
                              const locking::FileLocksStoragePolicy& policy, locking::TimePoint timestamp) override;
    void didClearLockStatus(const std::string& path) override;
    void didClearRemoteLockStatuses() override;

private:
    void send(std::string method, nlohmann::json params);

    // Set once in the constructor.
    const DispatchQueuePtr m_dispatchQueue;
    const Call m_call;
    const std::string m_driveId;
};
