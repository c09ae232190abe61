// Gives each incoming call to the service registered for the prefix its name begins with, or to the
// default delegate (the application) when no prefix matches. Call parameters are logged with secrets
// masked.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServer.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: the application. Thread-safe: all methods; m_mutex guards the prefix table and the default
// delegate. Calls arrive on the server's callbacks queue; the chosen delegate is called without the lock.
class OrvaneDriveServerIncomingCallsDispatcher : public OrvaneDriveServerDelegate,
                                                 public std::enable_shared_from_this<OrvaneDriveServerIncomingCallsDispatcher> {
public:
    // Keeps the server and becomes its delegate.
    static std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> dispatcherWithServer(
        std::shared_ptr<OrvaneDriveServer> server);

    // Stores or replaces the service for a prefix (kept strongly).
    void setDelegate(std::shared_ptr<OrvaneDriveServerDelegate> delegate, const std::string& prefix);
    void removeDelegateForPrefix(const std::string& prefix);
    // The default delegate is not kept.
    void setDefaultDelegate(std::weak_ptr<OrvaneDriveServerDelegate> delegate);
    std::shared_ptr<OrvaneDriveServerDelegate> defaultDelegate() const;
    // At the application's end: the server stops giving calls here (a call in progress finishes), and
    // every registered service and the default delegate are let go, outside the lock, so that each can
    // end what it runs. Later calls get no answer; a service set afterwards is kept again.
    void shutDown();
    const std::shared_ptr<OrvaneDriveServer>& server() const { return m_server; }

    // Logs the call (masked), routes it and logs "Service could not handle call" when there is no result.
    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>& error) override;
    // The routing alone.
    std::optional<nlohmann::json> dispatchCall(const std::string& method, const nlohmann::json& params,
                                               std::optional<Error>& error);
    // The registered prefix the name begins with (plain, case-sensitive), or none.
    std::optional<std::string> extractPrefixFromMethodName(const std::string& method) const;

private:
    explicit OrvaneDriveServerIncomingCallsDispatcher(std::shared_ptr<OrvaneDriveServer> server);

    // Set once in the constructor.
    const std::shared_ptr<OrvaneDriveServer> m_server;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::map<std::string, std::shared_ptr<OrvaneDriveServerDelegate>> m_handlers GUARDED_BY(m_mutex);
    std::weak_ptr<OrvaneDriveServerDelegate> m_defaultDelegate GUARDED_BY(m_mutex);
};
