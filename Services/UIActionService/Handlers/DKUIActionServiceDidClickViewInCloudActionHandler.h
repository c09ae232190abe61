// "uiaction_view_in_cloud_action": starts the request for the item's page in the cloud and answers {"status": "ok"} at once.
#pragma once

#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"

class DKUIActionService;

// Owner: the service's dispatcher (the service is held weakly: it owns its handlers). Queue: the IPC
// callbacks queue, one call at a time.
class DKUIActionServiceDidClickViewInCloudActionHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    explicit DKUIActionServiceDidClickViewInCloudActionHandler(std::weak_ptr<DKUIActionService> uiActionService);
    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    // Set once in the constructor.
    const std::weak_ptr<DKUIActionService> m_uiActionService;
};
