// The ZeroMQ transport of the IPC channel, in one of two modes.
// Server: a router bound to the API endpoint and a dealer on "inproc://workers" joined by a proxy
// thread, five reply workers, and a publisher bound to the notifications endpoint.
// Client: a request socket connected to the API endpoint (one call at a time, each bounded by the
// configured receive time-out) and a subscriber read by its own thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Common/IPC/Transport/DKIPCTransportConfiguration.h"
#include "Common/IPC/Transport/DKIPCTransportProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

class ZMQContext;
class ZMQSocket;
class DKIPCTransportZMQWorker;

// Owner: the IPC server or client that created it (std::shared_ptr, created with create()).
// Thread-safe: all methods. m_callMutex lets one call at a time use the request socket; m_mutex (the
// transport lock) guards the sockets and is never held through a send, a receive or a join, so close()
// and stop() return at once while a call waits: the waiting call sees the close within one poll slice,
// fails with an error and closes the request socket itself. m_listenerMutex guards the two listeners.
// Lock order: m_callMutex before m_mutex before m_listenerMutex. Notifications are delivered on the
// callbacks queue.
class DKIPCTransportZMQ : public DKIPCTransportProtocol, public std::enable_shared_from_this<DKIPCTransportZMQ> {
public:
    static constexpr const char* kWorkersEndpoint = "inproc://workers";
    static constexpr const char* kReceiveTimeoutMessage = "No reply from the IPC server within the time-out.";
    static constexpr const char* kClosedMessage = "The IPC transport was closed during the call.";
    static constexpr const char* kReceiveFailedMessage = "Cannot receive data using ZMQ socket.";

    static std::shared_ptr<DKIPCTransportZMQ> create(DispatchQueuePtr callbacksQueue,
                                                     DKIPCTransportConfiguration configuration,
                                                     DKIPCTransportRequestClass requestClass,
                                                     DKIPCTransportNotificationClass notificationClass);
    ~DKIPCTransportZMQ() override;

    Status run() override;
    Status bind();
    Status connect();
    Status close() override;
    // Ends the reader thread and the workers (client side; the server's live until destruction).
    void stop();
    Expected<std::shared_ptr<DKIPCTransportResponseProtocol>> executeRequest(
        const DKIPCTransportRequestProtocol& request) override;
    void listenForIncomingDataWithBlock(IncomingDataBlock block) override;
    Status postNotification(const DKIPCTransportNotificationProtocol& notification) override;
    void listenForIncomingNotificationWithBlock(IncomingNotificationBlock block) override;

    const DKIPCTransportConfiguration& configuration() const { return m_configuration; }
    const DispatchQueuePtr& callbacksQueue() const { return m_callbacksQueue; }
    uint64_t workersCount() const { return m_workersCount; }
    // Sum of the workers' socket replacements (diagnostics and tests).
    int workerSocketReplacements() const;
    // "com.orvane.ipc.transport.socket.reader (server|client)"
    std::string socketReaderName() const;

private:
    DKIPCTransportZMQ(DispatchQueuePtr callbacksQueue, DKIPCTransportConfiguration configuration,
                      DKIPCTransportRequestClass requestClass, DKIPCTransportNotificationClass notificationClass);
    // Takes the reader thread and the workers out under m_mutex; the caller ends them without it.
    struct Stopped {
        std::thread reader;
        std::vector<std::unique_ptr<DKIPCTransportZMQWorker>> workers;
    };
    Stopped takeRunningLocked() REQUIRES(m_mutex);
    void endRunning(Stopped stopped);
    // Ends a call: drops the request socket if close() came meanwhile.
    void finishCall();
    // Closes the request socket and connects a fresh one, so a lost reply never blocks later calls.
    void recreateRequestSocketLocked() REQUIRES(m_mutex);
    std::shared_ptr<ZMQSocket> newRequestSocketLocked() REQUIRES(m_mutex);
    void readerLoop(std::shared_ptr<ZMQSocket> subscriber);
    void processNotificationFrame(const std::string& frame);
    IncomingNotificationBlock currentNotificationListener() const;

    // Set once in the constructor.
    const DispatchQueuePtr m_callbacksQueue;
    const DKIPCTransportConfiguration m_configuration;
    const DKIPCTransportRequestClass m_requestClass;
    const DKIPCTransportNotificationClass m_notificationClass;
    const uint64_t m_workersCount = 5;
    // Held by executeRequest for the whole call (only the request socket's user waits on it).
    Mutex m_callMutex ACQUIRED_BEFORE(m_mutex);
    // Set by close(), cleared by connect(); read by a waiting call between poll slices.
    std::atomic<bool> m_closing{false};
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    bool m_callInProgress GUARDED_BY(m_mutex) = false;
    std::shared_ptr<ZMQContext> m_context GUARDED_BY(m_mutex);
    std::shared_ptr<ZMQSocket> m_requestsSocket GUARDED_BY(m_mutex);
    std::shared_ptr<ZMQSocket> m_notificationsSocket GUARDED_BY(m_mutex);
    std::shared_ptr<ZMQSocket> m_routerSocket GUARDED_BY(m_mutex);
    std::shared_ptr<ZMQSocket> m_dealerSocket GUARDED_BY(m_mutex);
    std::vector<std::unique_ptr<DKIPCTransportZMQWorker>> m_workers GUARDED_BY(m_mutex);
    std::thread m_socketReaderThread GUARDED_BY(m_mutex);
    std::atomic<bool> m_readerCancelled{false};
    // Guarded by m_listenerMutex.
    mutable Mutex m_listenerMutex;
    IncomingDataBlock m_incomingDataListenerBlock GUARDED_BY(m_listenerMutex);
    IncomingNotificationBlock m_incomingNotificationListenerBlock GUARDED_BY(m_listenerMutex);
};
