// "uiaction_search_in_folder_action": opens the search window scoped to the folder; no cloud request, nothing logged.
#pragma once

#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"
#include "Services/UIActionService/DKUIActionSearchPresenting.h"

class DKUIActionService;

// Owner: the service's dispatcher (the service is held weakly: it owns its handlers). Queue: the IPC
// callbacks queue, one call at a time.
class DKUIActionsServiceDidClickSearchInFolderActionHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    DKUIActionsServiceDidClickSearchInFolderActionHandler(std::weak_ptr<DKUIActionService> uiActionService,
                                                          std::shared_ptr<DKUIActionSearchPresenting> searchPresenter);
    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    // Set once in the constructor.
    const std::weak_ptr<DKUIActionService> m_uiActionService;
    const std::shared_ptr<DKUIActionSearchPresenting> m_searchPresenter;  // none: the call answers, nothing opens
};
