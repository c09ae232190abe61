// Turns a device-action entry into a runnable action when it is one this client runs for this drive:
// the three recipes (remote wipe, log pull, network diagnostics), the checks a wipe must pass, and how a
// stored entry finds its drive again after a restart.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Components/SupportLogs/Pipeline/OVSupportLogsProviderProtocol.h"
#include "Platform/Dispatch/Mutex.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationUpdatesNotifierProtocol.h"
#include "Services/RemoteActionService/Action/DKRemoteAction.h"
#include "Services/RemoteActionService/DKRemoteActionBackends.h"
#include "Services/RemoteActionService/DKRemoteActionDriveOperations.h"
#include "Services/RemoteActionService/DKRemoteActionDrivesSource.h"
#include "Services/RemoteActionService/DKRemoteActionSyncEngine.h"

// Owned by the application, shared with the storage. Thread-safe: all methods (called from concurrent
// request callbacks). m_receivedMutex guards the remote-wipe ids built since start; m_notifierMutex the
// notifier that the network-diagnostics settings come from.
class DKRemoteActionFactory final : public DKCloudConfigurationUpdatesObserver,
                                    public std::enable_shared_from_this<DKRemoteActionFactory> {
public:
    using SupportLogsProviderBuilder =
        std::function<std::shared_ptr<OVSupportLogsProviderProtocol>(std::shared_ptr<const Drive> drive)>;

    struct Collaborators {
        std::shared_ptr<DKRemoteActionDrivesSource> drives;
        std::shared_ptr<DKRemoteActionBackends> backends;
        std::shared_ptr<DKRemoteActionSyncEngine> syncEngine;
        // The drive connector (disconnect) and remover (remove).
        std::shared_ptr<DKRemoteActionDriveOperations> driveOperations;
        SupportLogsProviderBuilder supportLogsProviderBuilder;
        // Registered with at creation; may be null (no diagnostics settings).
        std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol> notifier;
    };

    static std::shared_ptr<DKRemoteActionFactory> create(Collaborators collaborators);
    explicit DKRemoteActionFactory(Collaborators collaborators);

    // The action for the entry and drive, or none (logged) when the entry is not runnable here.
    std::shared_ptr<DKRemoteAction> actionFromPayloadData(const nlohmann::json& entry, const std::shared_ptr<Drive>& drive);
    // The loaded drive a stored entry belongs to, or none.
    std::shared_ptr<Drive> driveFromPayload(const nlohmann::json& entry);
    // The other loaded drives of the same user on the same domain.
    std::vector<std::shared_ptr<Drive>> associatedDrivesForDrive(const Drive& drive);

    std::shared_ptr<DKRemoteAction> remoteWipeActionForDrive(const std::shared_ptr<Drive>& drive, const std::string& actionId,
                                                             const DKRemoteActionDetails& details);
    std::shared_ptr<DKRemoteAction> logPullActionForDrive(const std::shared_ptr<Drive>& drive, const std::string& actionId,
                                                          const DKRemoteActionDetails& details);
    std::shared_ptr<DKRemoteAction> networkDiagnosticsActionForDrive(const std::shared_ptr<Drive>& drive,
                                                                     const std::string& actionId,
                                                                     const DKRemoteActionDetails& details);

    void cloudConfigurationUpdated(const std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol>& notifier) override;

    bool hasReceivedAction(const std::string& actionId) const;

private:
    // The drive's backend when it is the drive's own cloud service (else none, logged).
    std::shared_ptr<OVBackendService> checkedBackend(const Drive& drive, std::shared_ptr<OVBackendService> backend);
    // Whether a wipe entry names this drive: user id, device id and workgroup (or domain name).
    bool wipeMatchesDrive(const DKRemoteActionDetails& details, const Drive& drive);
    void appendWipeSteps(DKRemoteAction::Steps& steps, const std::shared_ptr<Drive>& drive);

    // Set once in the constructor.
    const Collaborators m_collaborators;

    mutable Mutex m_receivedMutex;
    std::set<std::string> m_receivedActions GUARDED_BY(m_receivedMutex);
    mutable Mutex m_notifierMutex;
    std::weak_ptr<DKCloudConfigurationUpdatesNotifierProtocol> m_notifier GUARDED_BY(m_notifierMutex);
};
