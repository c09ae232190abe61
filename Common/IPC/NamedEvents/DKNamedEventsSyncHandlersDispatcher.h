// Gives a named call to the first registered handler that accepts the name and answers with its result.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: the service that answers the calls. Thread-safe: all methods; m_mutex guards the handler list;
// dispatch walks a snapshot and calls the handler on the caller's thread without the lock.
class DKNamedEventsSyncHandlersDispatcher {
public:
    static constexpr const char* kErrorDomain = "com.orvane.eventsHandler.namedEvents.sync.error";

    void registerHandler(std::shared_ptr<DKNamedEventsSyncHandlersProtocol> handler);
    // Removes every occurrence.
    void unregisterHandler(const std::shared_ptr<DKNamedEventsSyncHandlersProtocol>& handler);
    bool isHandlerRegistered(const std::shared_ptr<DKNamedEventsSyncHandlersProtocol>& handler) const;

    // The chosen handler's result (its error passes through unchanged); with no handler for the name,
    // none and, when `error` is given, "Cannot find handler for eventName: <name>".
    std::optional<nlohmann::json> dispatchEventWithName(const std::string& name, const nlohmann::json& params,
                                                        std::optional<Error>* error = nullptr);

private:
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::vector<std::shared_ptr<DKNamedEventsSyncHandlersProtocol>> m_handlers GUARDED_BY(m_mutex);
};
