// The sync-engine requests the remote actions make: "stop_sync", "prepare_logs", "remove_drive" with
// "wipe" and "perform_network_diagnostics". Each reports once, with no error on success.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Common/Models/Drive.h"
#include "Platform/Error.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncNetworkDiagnosticsParameters.h"

// Thread-safe: all methods. Completions run on the engine manager's queue; with no engine they run at once
// on the caller's thread with kNotRunningCode.
class DKRemoteActionSyncEngine {
public:
    using Completion = std::function<void(std::optional<Error> error)>;
    static constexpr const char* kErrorDomain = "com.orvane.desktop-sync-manager.error";
    static constexpr int kNotRunningCode = 600;
    static constexpr const char* kNotRunningMessage = "Sync service seems to be not running.";

    virtual ~DKRemoteActionSyncEngine() = default;
    virtual void stopSync(const Drive& drive, Completion completion) = 0;
    virtual void prepareLogs(Completion completion) = 0;
    virtual void removeDrive(const Drive& drive, bool wipeUnsyncedFiles, Completion completion) = 0;
    virtual void networkDiagnostic(const Drive& drive, const std::string& actionID,
                                   const DKDesktopSyncNetworkDiagnosticsParameters& parameters, Completion completion) = 0;
};
