// "uiaction_load_integration_actions": the partner actions of the selected items, sorted for the menu,
// with their co-editing state: when one file is selected and someone co-edits it, only the integration of
// that session is offered (enabled, the default) and every entry names the lock's owner.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"
#include "Components/Locking/OVLockStatusFetcher.h"
#include "PartnerIntegrations/Integration.h"

class DKUIActionService;

// Owner: the service's dispatcher (the service is held weakly: it owns its handlers). Queue: the IPC
// callbacks queue, one call at a time; it blocks while the permission metadata and the lock are fetched.
class DKUIActionServiceLoadIntegrationActionsHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    // The lock-status service answers from its gateway or the cloud; past this the item counts as unlocked.
    static constexpr auto kLockTimeout = std::chrono::seconds(10);

    // lockStatusFetcher: none, every item counts as unlocked.
    DKUIActionServiceLoadIntegrationActionsHandler(std::weak_ptr<DKUIActionService> uiActionService,
                                                   std::shared_ptr<OVLockStatusFetcher> lockStatusFetcher);
    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

    // The entries of the integrations (sorted by co-editing priority, then by default) for the lock.
    static nlohmann::json entries(std::vector<partnerkit::Integration> integrations, const std::optional<OVRemoteFileLock>& lock);

private:
    std::optional<OVRemoteFileLock> fetchLock(DKUIActionService& service, const Drive& drive, const std::string& path);

    // Set once in the constructor.
    const std::weak_ptr<DKUIActionService> m_uiActionService;
    const std::shared_ptr<OVLockStatusFetcher> m_lockStatusFetcher;
};
