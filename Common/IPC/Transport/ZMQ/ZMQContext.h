// One libzmq context: it creates every socket of the context, keeps them alive and can run the proxy
// thread that shuttles frames between two of its sockets.
//
// Shutdown order: a context's owner first calls shutdown() (every blocking call of the context's sockets
// then fails with ETERM), joins the threads that use its sockets, and then destroys the context, which
// joins the proxy thread, closes the remaining sockets and terminates the library context.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <zmq.h>
#include "Platform/Dispatch/Mutex.h"

class ZMQSocket;

// Owner: the transport that created it (shared with its sockets' weak back-references).
// Thread-safe: all methods (the socket list and termination are guarded by m_mutex).
class ZMQContext : public std::enable_shared_from_this<ZMQContext> {
public:
    // Throws ZMQException (library text and number) when the context cannot be created.
    static std::shared_ptr<ZMQContext> create();
    ~ZMQContext();
    ZMQContext(const ZMQContext&) = delete;
    ZMQContext& operator=(const ZMQContext&) = delete;

    // A new socket of this context, kept in the socket list. Throws ZMQException.
    std::shared_ptr<ZMQSocket> socketWithType(int64_t type);
    // Closes every socket of the list (the list keeps them).
    void closeSockets();
    // Makes every blocking call on this context's sockets return ETERM; the handle stays valid.
    void shutdown();
    // Joins the proxy, closes every socket and terminates the library context; a second call does
    // nothing. Precondition: no thread other than the proxy still uses a socket of this context.
    void terminate();
    // Starts the thread "com.orvane.ipc.transport.context.proxy" running zmq_proxy(frontend, backend).
    void setupProxy(const std::shared_ptr<ZMQSocket>& frontend, const std::shared_ptr<ZMQSocket>& backend);
    // zmq_poll with a time-out in milliseconds (-1 waits without limit).
    static int pollWithItems(zmq_pollitem_t* items, int32_t count, int64_t timeoutMilliseconds);

    bool isTerminated() const;
    std::vector<std::shared_ptr<ZMQSocket>> sockets() const;
    // The library handle (used by the sockets of this context).
    void* handle() const { return m_context; }

private:
    explicit ZMQContext(void* handle);
    static void proxyThreadMain(void* frontend, void* backend);

    // Set once in the constructor (the handle stays valid until terminate()).
    void* m_context;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    bool m_terminated GUARDED_BY(m_mutex) = false;
    std::vector<std::shared_ptr<ZMQSocket>> m_sockets GUARDED_BY(m_mutex);
    std::thread m_proxyThread GUARDED_BY(m_mutex);
};
