/*
 * Routes a named notification through two stages: its handler runs at once on the calling thread,
 * and the operation the handler may return is queued on a serial queue. The mutex covers the
 * look-up and the bookkeeping but not the handler's run, so a handler may register handlers or
 * dispatch again. Closing sets a flag that both stages read, waits for the handlers of other
 * threads, then drains the queue with what is left of the same time bound.
 */
#include "FileSystem/Lifecycle/DKOrvaneDriveNotificationHandlerDispatcher.h"

#include <algorithm>
#include <vector>

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "FileSystem/Lifecycle/Notifications/DKFileSystemNotificationHandler.h"

namespace {

// The dispatchers whose handler runs on this thread now: a handler that ends the daemon (and so closes
// its dispatcher) does not wait for itself.
thread_local std::vector<const DKOrvaneDriveNotificationHandlerDispatcher*> t_dispatching;

// A handler whose work is one function, done at once.
class FunctionNotificationHandler final : public DKOrvaneDriveNotificationHandlerProtocol {
public:
    explicit FunctionNotificationHandler(DKOrvaneDriveNotificationHandlerDispatcher::Handler handler)
        : m_handler(std::move(handler))
    {
    }
    Operation handleNotification(const DKIPCTransportNotificationProtocol& notification) override
    {
        m_handler(notification.params());
        return {};
    }

private:
    const DKOrvaneDriveNotificationHandlerDispatcher::Handler m_handler;
};

}  // namespace

DKOrvaneDriveNotificationHandlerDispatcher::DKOrvaneDriveNotificationHandlerDispatcher(std::shared_ptr<DispatchQueue> notificationsQueue)
    : m_notificationsQueue(notificationsQueue ? std::move(notificationsQueue) : DispatchQueue::createSerial(kNotificationsQueueLabel))
{
}

void DKOrvaneDriveNotificationHandlerDispatcher::registerHandler(std::shared_ptr<DKOrvaneDriveNotificationHandlerProtocol> handler,
                                                                 const std::string& name)
{
    if (!handler)
        return;
    MutexLock lock(m_mutex);
    m_handlers[name] = std::move(handler);
}

void DKOrvaneDriveNotificationHandlerDispatcher::registerHandler(const std::string& name, Handler handler)
{
    registerHandler(std::make_shared<FunctionNotificationHandler>(std::move(handler)), name);
}

void DKOrvaneDriveNotificationHandlerDispatcher::registerFileSystemOperation(std::shared_ptr<OrvaneFileSystemOperation> operation)
{
    // Added on each call, before the early return below: the one "filesystem_info" handler shares
    // this manager, so later operations need no new registration.
    m_fileSystemOperations->addOperation(std::move(operation));
    {
        MutexLock lock(m_mutex);
        if (m_fileSystemInfoRegistered)
            return;
        // Set under the lock, so two concurrent first calls cannot both register. The registration
        // itself comes after the block because registerHandler() takes the same mutex.
        m_fileSystemInfoRegistered = true;
    }
    registerHandler(std::make_shared<DKFileSystemNotificationHandler>(m_fileSystemOperations), kFileSystemInfo);
}

bool DKOrvaneDriveNotificationHandlerDispatcher::dispatch(const DKIPCTransportNotificationProtocol& notification)
{
    auto name = notification.name();
    if (!name)
        return false;
    std::shared_ptr<DKOrvaneDriveNotificationHandlerProtocol> handler;
    {
        MutexLock lock(m_mutex);
        // Checked under the lock that also guards the count: a handler is either refused here or
        // already counted when close() starts to wait.
        if (*m_closed)
            return false;
        auto found = m_handlers.find(*name);
        if (found == m_handlers.end())
            return false;
        // This reference keeps the handler alive once the lock is released, even if a registration
        // replaces it in the table meanwhile.
        handler = found->second;
        ++m_runningHandlers;
    }
    // Counted while it runs: close() waits for it before the daemon's end destroys what it reaches.
    t_dispatching.push_back(this);
    auto ended = [this] {
        // Nested dispatches on one thread end in reverse order, so the last entry is this call's
        // own.
        t_dispatching.pop_back();
        MutexLock lock(m_mutex);
        --m_runningHandlers;
        m_handlersEnded.notify_all();  // under the lock: close() may return and the dispatcher go right after
    };
    DKOrvaneDriveNotificationHandlerProtocol::Operation operation;
    try {
        operation = handler->handleNotification(notification);
    } catch (...) {
        // A handler that throws must be uncounted too, or close() would wait out its whole bound
        // for it.
        ended();
        throw;
    }
    ended();
    // The block holds the shared flag and not the dispatcher, which may be gone when its turn
    // comes.
    if (operation) {
        // An operation queued just as close() came runs after close()'s wait: it is left then.
        m_notificationsQueue->async([closed = m_closed, operation = std::move(operation)] {
            if (!*closed)
                operation();
        });
    }
    return true;
}

bool DKOrvaneDriveNotificationHandlerDispatcher::dispatch(const std::string& name, const nlohmann::json& params)
{
    return dispatch(DKIPCTransportGenericNotification(name, params));
}

bool DKOrvaneDriveNotificationHandlerDispatcher::waitForOperations(std::chrono::milliseconds bound)
{
    // On the queue itself a wait would block the very thread that has to run the marker, so the
    // answer is true at once.
    if (m_notificationsQueue->isCurrent())
        return true;
    struct Turn {
        Mutex mutex;
        std::condition_variable_any reached;
        bool done GUARDED_BY(mutex) = false;
    };
    // Shared with the queued block: after a timeout this call returns while the block may still be
    // waiting to run and needs the mutex.
    auto turn = std::make_shared<Turn>();
    m_notificationsQueue->async([turn] {
        MutexLock lock(turn->mutex);
        turn->done = true;
        turn->reached.notify_all();
    });
    MutexLock lock(turn->mutex);
    return turn->reached.wait_for(lock, bound, [&]() REQUIRES(turn->mutex) { return turn->done; });
}

bool DKOrvaneDriveNotificationHandlerDispatcher::close(std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // A close() called from inside a handler leaves that handler out of its wait. With two
    // handlers running, one of them on this thread, it waits until the count falls to 1, not 0.
    const auto ownHandlers = static_cast<std::size_t>(std::count(t_dispatching.begin(), t_dispatching.end(), this));
    {
        MutexLock lock(m_mutex);
        *m_closed = true;
        if (!m_handlersEnded.wait_until(lock, deadline,
                                        [&]() REQUIRES(m_mutex) { return m_runningHandlers <= ownHandlers; }))
            return false;
    }
    // With a bound of 5 s and handlers that took 2 s, about 3 s remain for the queue. A deadline
    // already passed gives a negative value, raised to zero below.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return waitForOperations(std::max(left, std::chrono::milliseconds::zero()));
}
