// Gives a named call to the first registered handler that accepts the name, runs it as an operation and
// delivers its success or failure on the callbacks queue.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Common/IPC/NamedEvents/DKNamedEventsAsyncHandlersProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/OperationQueue.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: the service that answers the calls. Thread-safe: all methods; m_mutex guards the handler list.
// Handlers run on the operation queue (one at a time when serial); callbacks run on the callbacks queue.
class DKNamedEventsAsyncHandlersDispatcher {
public:
    static constexpr const char* kErrorDomain = "com.orvane.namedEventHandler.dispatcher.error";
    using Success = DKNamedEventsAsyncHandlersProtocol::Success;
    using Failure = DKNamedEventsAsyncHandlersProtocol::Failure;

    static std::shared_ptr<DKNamedEventsAsyncHandlersDispatcher> dispatcherWithCallbacksQueue(DispatchQueuePtr callbacksQueue,
                                                                                              bool serialHandler);
    DKNamedEventsAsyncHandlersDispatcher(DispatchQueuePtr callbacksQueue, bool serialHandler);

    void registerHandler(std::shared_ptr<DKNamedEventsAsyncHandlersProtocol> handler);
    void unregisterHandler(const std::shared_ptr<DKNamedEventsAsyncHandlersProtocol>& handler);
    bool isHandlerRegistered(const std::shared_ptr<DKNamedEventsAsyncHandlersProtocol>& handler) const;

    // The queued operation; none when no handler takes the name (the failure callback then gets
    // "Cannot find handler for event: '<name>'" on the callbacks queue). Every call of the handler's
    // callbacks is forwarded.
    std::shared_ptr<DispatchWorkItem> dispatchEventWithName(const std::string& name, const nlohmann::json& params,
                                                            Success success, Failure failure);

    bool serialHandler() const { return m_serialHandler; }

private:
    // Set once in the constructor.
    const DispatchQueuePtr m_callbacksQueue;
    const bool m_serialHandler;
    OperationQueue m_operationQueue;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::vector<std::shared_ptr<DKNamedEventsAsyncHandlersProtocol>> m_handlers GUARDED_BY(m_mutex);
};
