// The partner-integration calls ("uiaction_load_integration_actions", "uiaction_integration_action", "uiaction_collaboration_action") while the application has no integrations: each is answered with an "error" text, so the extension sees a failure rather than an empty reply.
#pragma once

#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"

class DKUIActionService;

// Owner: the service's dispatcher (the service is held weakly: it owns its handlers). Queue: the IPC
// callbacks queue, one call at a time.
class DKUIActionServicePartnerIntegrationsUnavailableHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    static constexpr const char* kUnavailableMessage = "Partner integrations are not available in this version.";
    explicit DKUIActionServicePartnerIntegrationsUnavailableHandler(std::weak_ptr<DKUIActionService> uiActionService);
    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    // Set once in the constructor.
    const std::weak_ptr<DKUIActionService> m_uiActionService;
};
