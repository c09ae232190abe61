#include "Common/IPC/NamedEvents/DKNamedEventsAsyncHandlersDispatcher.h"

#include <algorithm>
#include <thread>

namespace {

int concurrentLimit(bool serialHandler)
{
    if (serialHandler)
        return 1;
    return static_cast<int>(std::max(4u, std::thread::hardware_concurrency()));
}

}  // namespace

std::shared_ptr<DKNamedEventsAsyncHandlersDispatcher> DKNamedEventsAsyncHandlersDispatcher::dispatcherWithCallbacksQueue(
    DispatchQueuePtr callbacksQueue, bool serialHandler)
{
    return std::make_shared<DKNamedEventsAsyncHandlersDispatcher>(std::move(callbacksQueue), serialHandler);
}

DKNamedEventsAsyncHandlersDispatcher::DKNamedEventsAsyncHandlersDispatcher(DispatchQueuePtr callbacksQueue,
                                                                           bool serialHandler)
    : m_callbacksQueue(std::move(callbacksQueue)), m_serialHandler(serialHandler),
      m_operationQueue("com.orvane.namedEventHandler.dispatcher.operations", concurrentLimit(serialHandler))
{
}

void DKNamedEventsAsyncHandlersDispatcher::registerHandler(std::shared_ptr<DKNamedEventsAsyncHandlersProtocol> handler)
{
    MutexLock lock(m_mutex);
    m_handlers.push_back(std::move(handler));
}

void DKNamedEventsAsyncHandlersDispatcher::unregisterHandler(const std::shared_ptr<DKNamedEventsAsyncHandlersProtocol>& handler)
{
    MutexLock lock(m_mutex);
    std::erase(m_handlers, handler);
}

bool DKNamedEventsAsyncHandlersDispatcher::isHandlerRegistered(
    const std::shared_ptr<DKNamedEventsAsyncHandlersProtocol>& handler) const
{
    MutexLock lock(m_mutex);
    return std::find(m_handlers.begin(), m_handlers.end(), handler) != m_handlers.end();
}

std::shared_ptr<DispatchWorkItem> DKNamedEventsAsyncHandlersDispatcher::dispatchEventWithName(const std::string& name,
                                                                                             const nlohmann::json& params,
                                                                                             Success success,
                                                                                             Failure failure)
{
    std::vector<std::shared_ptr<DKNamedEventsAsyncHandlersProtocol>> snapshot;
    {
        MutexLock lock(m_mutex);
        snapshot = m_handlers;
    }
    std::shared_ptr<DKNamedEventsAsyncHandlersProtocol> chosen;
    for (const auto& handler : snapshot) {
        if (handler->canHandleEventWithName(name)) {
            chosen = handler;
            break;
        }
    }
    auto queue = m_callbacksQueue;
    if (!chosen) {
        if (failure) {
            auto error = Error::make(kErrorDomain, -1, "Cannot find handler for event: '" + name + "'");
            queue->async([failure, error] { failure(error); });
        }
        return nullptr;
    }
    // The wrappers hold the callbacks queue, so they can deliver after the dispatcher is gone.
    Success successWrapper = [queue, success](const nlohmann::json& result) {
        if (success)
            queue->async([success, result] { success(result); });
    };
    Failure failureWrapper = [queue, failure](const Error& error) {
        if (failure)
            queue->async([failure, error] { failure(error); });
    };
    return m_operationQueue.addOperation([chosen, name, params, successWrapper, failureWrapper] {
        chosen->handleEventWithName(name, params, successWrapper, failureWrapper);
    });
}
