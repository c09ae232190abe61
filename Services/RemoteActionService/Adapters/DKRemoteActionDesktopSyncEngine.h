// The sync-engine manager as the remote actions' engine; without a manager (no engine installed) every
// request fails at once with the not-running error, so an action that needs the engine ends, confirmed
// as failed, instead of staying open.
#pragma once

#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/RemoteActionService/DKRemoteActionSyncEngine.h"

// Thread-safe (the manager is).
class DKRemoteActionDesktopSyncEngine final : public DKRemoteActionSyncEngine {
public:
    explicit DKRemoteActionDesktopSyncEngine(std::shared_ptr<DKDesktopSyncManager> manager) : m_manager(std::move(manager)) {}

    void stopSync(const Drive& drive, Completion completion) override
    {
        if (!m_manager)
            return notRunning(completion);
        m_manager->stopSync(drive, succeeded(completion), failed(completion));
    }
    void prepareLogs(Completion completion) override
    {
        if (!m_manager)
            return notRunning(completion);
        m_manager->prepareLogs(succeeded(completion), failed(completion));
    }
    void removeDrive(const Drive& drive, bool wipeUnsyncedFiles, Completion completion) override
    {
        if (!m_manager)
            return notRunning(completion);
        m_manager->removeDrive(drive, wipeUnsyncedFiles, succeeded(completion), failed(completion));
    }
    void networkDiagnostic(const Drive& drive, const std::string& actionID,
                           const DKDesktopSyncNetworkDiagnosticsParameters& parameters, Completion completion) override
    {
        if (!m_manager)
            return notRunning(completion);
        m_manager->networkDiagnosticWithDrive(drive, actionID, parameters, succeeded(completion), failed(completion));
    }

private:
    static void notRunning(const Completion& completion)
    {
        completion(Error::make(kErrorDomain, kNotRunningCode, kNotRunningMessage));
    }
    static DKDesktopSyncManager::Success succeeded(Completion completion)
    {
        return [completion](const std::optional<nlohmann::json>&) { completion(std::nullopt); };
    }
    static DKDesktopSyncManager::Failure failed(Completion completion)
    {
        return [completion](const std::optional<Error>& error, const std::shared_ptr<DKIPCTransportResponseProtocol>&) {
            completion(error ? *error : Error::make(kErrorDomain, -1, "Sync engine request failed"));
        };
    }

    // Set once in the constructor.
    const std::shared_ptr<DKDesktopSyncManager> m_manager;
};
