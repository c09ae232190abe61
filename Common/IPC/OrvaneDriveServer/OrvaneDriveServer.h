// The application's IPC server: answers the calls of the daemons, the file-manager extension and the
// command-line tool through its delegate, and publishes notifications to all of them.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"
#include "Common/IPC/Transport/DKIPCTransportProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: the application (with its incoming-calls dispatcher). Thread-safe: all methods. Incoming calls
// are handled one at a time on the callbacks queue; the delegate (weak) is guarded by m_mutex.
class OrvaneDriveServer : public std::enable_shared_from_this<OrvaneDriveServer> {
public:
    static constexpr const char* kErrorDomain = "com.orvane.ipc.server.error";

    static std::shared_ptr<OrvaneDriveServer> serverWithTransport(std::shared_ptr<DKIPCTransportProtocol> transport,
                                                                  DispatchQueuePtr callbacksQueue);
    // Closes the transport.
    ~OrvaneDriveServer();

    // Gives the transport the request handler and binds it; on failure the error's debug description is
    // "Transport run failed" with the transport's error under its domain.
    Status startServer();
    // False (and logged) when the notification could not be sent.
    bool publishNotification(const DKIPCTransportNotificationProtocol& notification);

    void setDelegate(std::weak_ptr<OrvaneDriveServerDelegate> delegate);
    std::shared_ptr<OrvaneDriveServerDelegate> delegate() const;
    const std::shared_ptr<DKIPCTransportProtocol>& transport() const { return m_transport; }
    const DispatchQueuePtr& callbacksQueue() const { return m_callbacksQueue; }

    // The transport's handler: takes a request's data object, runs the delegate synchronously on the
    // callbacks queue and returns its result (none for no method, an empty method or no result).
    std::optional<nlohmann::json> handleIncomingData(const nlohmann::json& requestDataObject);

private:
    OrvaneDriveServer(std::shared_ptr<DKIPCTransportProtocol> transport, DispatchQueuePtr callbacksQueue);

    // Set once in the constructor.
    const std::shared_ptr<DKIPCTransportProtocol> m_transport;
    const DispatchQueuePtr m_callbacksQueue;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::weak_ptr<OrvaneDriveServerDelegate> m_delegate GUARDED_BY(m_mutex);
};
