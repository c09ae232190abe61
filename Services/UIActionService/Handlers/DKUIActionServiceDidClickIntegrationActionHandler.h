// "uiaction_integration_action": invokes the chosen partner action in the cloud for the drive's current
// selection (the files and folders of the last load call) and answers {"status": "ok"} at once; the
// service opens the page the cloud returns, or shows the failure.
#pragma once

#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"

class DKUIActionService;

// Owner: the service's dispatcher (the service is held weakly: it owns its handlers). Queue: the IPC
// callbacks queue, one call at a time.
class DKUIActionServiceDidClickIntegrationActionHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    explicit DKUIActionServiceDidClickIntegrationActionHandler(std::weak_ptr<DKUIActionService> uiActionService);
    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    // Set once in the constructor.
    const std::weak_ptr<DKUIActionService> m_uiActionService;
};
