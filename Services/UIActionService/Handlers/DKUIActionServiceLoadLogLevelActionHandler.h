// "uiaction_load_loglevel": the application's log level (500 with debug logging, else 400).
#pragma once

#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"
#include <functional>

class DKUIActionService;

// Owner: the service's dispatcher (the service is held weakly: it owns its handlers). Queue: the IPC
// callbacks queue, one call at a time.
class DKUIActionServiceLoadLogLevelActionHandler final : public DKNamedEventsSyncHandlersProtocol {
public:
    using LogLevel = std::function<int()>;
    DKUIActionServiceLoadLogLevelActionHandler(std::weak_ptr<DKUIActionService> uiActionService, LogLevel logLevel);
    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    // Set once in the constructor.
    const std::weak_ptr<DKUIActionService> m_uiActionService;
    const LogLevel m_logLevel;
};
