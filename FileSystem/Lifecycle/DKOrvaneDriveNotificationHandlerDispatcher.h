// Hands each notification the application publishes to the handler registered for its name. The
// daemon registers its handlers once, before mounting; a notification without a handler is ignored.
// Handlers run on the caller's queue (the IPC client's callbacks queue) in arrival order; the operations
// some of them return ("offline_" and "filesystem_info") run on the dispatcher's serial notifications
// queue, one at a time and in arrival order, so that two updates of the same state never land out of order.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/IPC/Transport/DKIPCTransportProtocols.h"
#include "FileSystem/Lifecycle/Mounter/OrvaneFileSystemOperation.h"
#include "FileSystem/Lifecycle/Notifications/DKOrvaneDriveNotificationHandlerProtocol.h"
#include "FileSystem/Lifecycle/Notifications/OrvaneFileSystemNotificationManager.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: the daemon's shared state (DaemonState). Thread-safe: all methods; m_mutex guards the table and
// the count of running handlers, handlers run without it.
class DKOrvaneDriveNotificationHandlerDispatcher {
public:
    static constexpr const char* kFileSystemInfo = "filesystem_info";
    static constexpr const char* kNotificationsQueueLabel = "com.orvane.drivefs.notifications.queue";
    using Handler = std::function<void(const nlohmann::json& params)>;

    // `notificationsQueue`: where returned operations run; it must be serial (none: a new serial queue).
    explicit DKOrvaneDriveNotificationHandlerDispatcher(std::shared_ptr<DispatchQueue> notificationsQueue = nullptr);

    // Replaces the handler of that notification name; one handler may serve several names.
    void registerHandler(std::shared_ptr<DKOrvaneDriveNotificationHandlerProtocol> handler, const std::string& name);
    // A handler that does its work at once and returns nothing.
    void registerHandler(const std::string& name, Handler handler);
    // Adds an operation that "filesystem_info" runs when its "name" parameter names it (registers the
    // "filesystem_info" handler over this dispatcher's operation manager on the first call).
    void registerFileSystemOperation(std::shared_ptr<OrvaneFileSystemOperation> operation);
    // True when a handler took the notification.
    bool dispatch(const DKIPCTransportNotificationProtocol& notification);
    bool dispatch(const std::string& name, const nlohmann::json& params);
    // How long close() waits for the handlers and the operation running, and waitForOperations() by
    // default: a handler held by a stalled volume or service must not hold the daemon's end.
    static constexpr auto kEndWait = std::chrono::seconds(5);

    // Waits, for `bound` at most, until every operation queued so far has run (tests, shutdown); true when
    // they have.
    bool waitForOperations(std::chrono::milliseconds bound = kEndWait);
    // From now on no notification is dispatched and no queued operation runs; returns once every handler
    // running now (on another thread) and the operation running now, if any, have ended, or once `bound`
    // has passed: true when they ended. The daemon's end calls it before it destroys what the handlers
    // and operations reach (the mounter, the components), and leaves those to the process's exit when it
    // answers false: the application repeats its unmount request until it hears from the daemon, and its
    // notifications (an upload's progress) keep coming while the daemon ends. Not from the notifications
    // queue.
    bool close(std::chrono::milliseconds bound = kEndWait);

private:
    // Set once in the constructor.
    const std::shared_ptr<DispatchQueue> m_notificationsQueue;
    const std::shared_ptr<OrvaneFileSystemNotificationManager> m_fileSystemOperations =
        std::make_shared<OrvaneFileSystemNotificationManager>();
    // Set by close(); each queued operation reads it when its turn comes.
    const std::shared_ptr<std::atomic<bool>> m_closed = std::make_shared<std::atomic<bool>>(false);
    // Guarded by m_mutex.
    Mutex m_mutex;
    std::map<std::string, std::shared_ptr<DKOrvaneDriveNotificationHandlerProtocol>> m_handlers GUARDED_BY(m_mutex);
    bool m_fileSystemInfoRegistered GUARDED_BY(m_mutex) = false;
    // Handlers running now on other threads than close()'s; close() waits until none is left.
    std::size_t m_runningHandlers GUARDED_BY(m_mutex) = 0;
    std::condition_variable_any m_handlersEnded;
};
