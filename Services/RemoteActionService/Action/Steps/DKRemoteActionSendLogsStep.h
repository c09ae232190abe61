// A remote log pull: the sync engine prepares its logs, then the client's logs are packed and uploaded
// with a support token for the drive.
#pragma once

#include <memory>

#include "Components/SupportLogs/Pipeline/OVSupportLogsProviderProtocol.h"
#include "Services/RemoteActionService/DKRemoteActionStepProtocol.h"
#include "Services/RemoteActionService/DKRemoteActionSyncEngine.h"

// Immutable; blocks its action's thread until the upload has ended.
class DKRemoteActionSendLogsStep final : public DKRemoteActionStepProtocol {
public:
    static constexpr const char* kErrorDomain = "com.orvane.remote.action.log.pull";

    DKRemoteActionSendLogsStep(std::shared_ptr<OVSupportLogsProviderProtocol> provider,
                               std::shared_ptr<DKRemoteActionSyncEngine> syncEngine);

    // Fails with kErrorDomain -1 "There was an unknown error while executing remote log pull action"
    // when the preparation or the upload failed (no logs are sent when the preparation failed).
    Status execute() override;
    std::string description() const override { return "DKRemoteActionSendLogsStep"; }

private:
    // Set once in the constructor.
    const std::shared_ptr<OVSupportLogsProviderProtocol> m_provider;
    const std::shared_ptr<DKRemoteActionSyncEngine> m_syncEngine;
};
