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

class ZMQContext;
class ZMQSocket;
class DKIPCTransportZMQWorker;

// Owner: the IPC server or client that created it (std::shared_ptr, created with create()).
// Thread-safe: all methods. m_mutex (the transport lock) guards bind, connect, close, executeRequest and
// postNotification; m_listenerMutex guards the two listeners. Lock order: m_mutex before m_listenerMutex.
// Notifications are delivered on the callbacks queue.
class DKIPCTransportZMQ : public DKIPCTransportProtocol, public std::enable_shared_from_this<DKIPCTransportZMQ> {
public:
    static constexpr const char* kWorkersEndpoint = "inproc://workers";
    static constexpr const char* kReceiveTimeoutMessage = "No reply from the IPC server within the time-out.";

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
    void stopLocked();
    // Closes the request socket and connects a fresh one, so a lost reply never blocks later calls.
    void recreateRequestSocketLocked();
    std::shared_ptr<ZMQSocket> newRequestSocketLocked();
    void readerLoop(std::shared_ptr<ZMQSocket> subscriber);
    void processNotificationFrame(const std::string& frame);
    IncomingNotificationBlock currentNotificationListener() const;

    // Set once in the constructor.
    const DispatchQueuePtr m_callbacksQueue;
    const DKIPCTransportConfiguration m_configuration;
    const DKIPCTransportRequestClass m_requestClass;
    const DKIPCTransportNotificationClass m_notificationClass;
    const uint64_t m_workersCount = 5;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::shared_ptr<ZMQContext> m_context;
    std::shared_ptr<ZMQSocket> m_requestsSocket;
    std::shared_ptr<ZMQSocket> m_notificationsSocket;
    std::shared_ptr<ZMQSocket> m_routerSocket;
    std::shared_ptr<ZMQSocket> m_dealerSocket;
    std::vector<std::unique_ptr<DKIPCTransportZMQWorker>> m_workers;
    std::thread m_socketReaderThread;
    std::atomic<bool> m_readerCancelled{false};
    // Guarded by m_listenerMutex.
    mutable std::mutex m_listenerMutex;
    IncomingDataBlock m_incomingDataListenerBlock;
    IncomingNotificationBlock m_incomingNotificationListenerBlock;
};
