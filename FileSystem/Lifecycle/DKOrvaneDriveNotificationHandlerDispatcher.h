// Hands each notification the application publishes to the handler registered for its name. The
// daemon registers its handlers once, before mounting; a notification without a handler is ignored.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/IPC/Transport/DKIPCTransportProtocols.h"
#include "FileSystem/Lifecycle/Mounter/OrvaneFileSystemOperation.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: the daemon's shared state (DaemonState). Thread-safe: all methods; m_mutex guards the two
// tables, handlers run without it on the caller's queue (the IPC client's callbacks queue).
class DKOrvaneDriveNotificationHandlerDispatcher {
public:
    static constexpr const char* kFileSystemInfo = "filesystem_info";
    using Handler = std::function<void(const nlohmann::json& params)>;

    // Replaces the handler of that notification name.
    void registerHandler(const std::string& name, Handler handler);
    // Adds an operation that "filesystem_info" runs when its "name" parameter names it.
    void registerFileSystemOperation(std::shared_ptr<OrvaneFileSystemOperation> operation);
    // True when a handler took the notification.
    bool dispatch(const DKIPCTransportNotificationProtocol& notification);
    bool dispatch(const std::string& name, const nlohmann::json& params);

private:
    void runFileSystemOperation(const nlohmann::json& params);

    // Guarded by m_mutex.
    Mutex m_mutex;
    std::map<std::string, Handler> m_handlers GUARDED_BY(m_mutex);
    std::map<std::string, std::shared_ptr<OrvaneFileSystemOperation>> m_operations GUARDED_BY(m_mutex);
};
