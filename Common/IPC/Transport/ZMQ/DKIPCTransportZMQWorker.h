// One reply worker of the server transport: a thread that owns a reply socket connected to the
// dealer's in-process endpoint, reads one request at a time, hands it to the server's handler and sends
// exactly one reply frame (the result document or an empty frame).
//
// A worker whose socket fails closes it and replaces it with a new one, so the dealer never routes a
// request to a socket nobody reads. It stops when the context is shut down.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Common/IPC/Transport/DKIPCTransportProtocol.h"
#include "Platform/Error.h"
#include "Platform/Dispatch/Mutex.h"

class ZMQContext;
class ZMQSocket;

// Owner: DKIPCTransportZMQ. m_mutex guards the thread's start and its taking by stop(), which joins it
// outside the lock; the socket is used only by the worker thread while it runs, then by that stop().
class DKIPCTransportZMQWorker {
public:
    static std::unique_ptr<DKIPCTransportZMQWorker> workerWithContext(
        std::shared_ptr<ZMQContext> context, std::string endpoint, DKIPCTransportRequestClass requestClass,
        DKIPCTransportProtocol::IncomingDataBlock incomingDataBlock);
    DKIPCTransportZMQWorker(std::shared_ptr<ZMQContext> context, std::string endpoint,
                            DKIPCTransportRequestClass requestClass,
                            DKIPCTransportProtocol::IncomingDataBlock incomingDataBlock);
    ~DKIPCTransportZMQWorker();

    // Creates and connects the reply socket and starts the thread "com.orvane.ipc.transport.zmq.worker".
    Status start();
    // Marks the worker cancelled, waits for its thread and closes its socket. A thread blocked in a
    // receive ends only once the context has been shut down.
    void stop();

    // How many times the worker replaced a failed socket.
    int socketReplacements() const { return m_replacements.load(); }

private:
    std::shared_ptr<ZMQSocket> createConnectedSocket(Status& status);
    void run();
    // Handles one request frame and sends the reply; false when the socket failed.
    bool handleFrame(const std::string& frame);
    bool sendReply(const std::string& bytes);
    // Closes the failed socket and connects a new one; false when the context is gone.
    bool replaceSocket();

    // Set once in the constructor.
    const std::shared_ptr<ZMQContext> m_context;
    const std::string m_endpoint;
    const DKIPCTransportRequestClass m_requestClass;
    const DKIPCTransportProtocol::IncomingDataBlock m_incomingDataBlock;
    // Guarded by m_mutex.
    Mutex m_mutex;
    std::thread m_thread GUARDED_BY(m_mutex);
    bool m_stopped GUARDED_BY(m_mutex) = false;  // a stop() took the thread: the rest is that caller's
    // Used by the worker thread alone while it runs; by start()/stop() otherwise.
    std::shared_ptr<ZMQSocket> m_socket;
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_replacements{0};
};
