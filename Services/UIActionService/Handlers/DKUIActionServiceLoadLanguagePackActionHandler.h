// "uiaction_load_language_pack": the texts of the extension's menus and badges in the application's language.
#pragma once

#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"

class DKUIActionService;

// Owner: the service's dispatcher (the service is held weakly: it owns its handlers). Queue: the IPC
// callbacks queue, one call at a time.
class DKUIActionServiceLoadLanguagePackActionHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    explicit DKUIActionServiceLoadLanguagePackActionHandler(std::weak_ptr<DKUIActionService> uiActionService);
    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    // Set once in the constructor.
    const std::weak_ptr<DKUIActionService> m_uiActionService;
};
