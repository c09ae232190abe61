#include "Common/IPC/Transport/ZMQ/ZMQContext.h"

#include <cerrno>

#include "Common/IPC/Transport/ZMQ/ThreadName.h"
#include "Common/IPC/Transport/ZMQ/ZMQException.h"
#include "Common/IPC/Transport/ZMQ/ZMQSocket.h"
#include "Common/Logger/DKLogger.h"

std::shared_ptr<ZMQContext> ZMQContext::create()
{
    void* handle = zmq_ctx_new();
    if (!handle) {
        int number = zmq_errno();
        const char* text = zmq_strerror(number);
        throw ZMQException(text ? text : "", number);
    }
    return std::shared_ptr<ZMQContext>(new ZMQContext(handle));
}

ZMQContext::ZMQContext(void* handle) : m_context(handle) {}

ZMQContext::~ZMQContext()
{
    terminate();
}

std::shared_ptr<ZMQSocket> ZMQContext::socketWithType(int64_t type)
{
    auto socket = std::make_shared<ZMQSocket>(shared_from_this(), type);
    MutexLock lock(m_mutex);
    // Sockets closed earlier (a client re-creates its request socket after a time-out) are dropped so
    // the list does not grow for the life of the process.
    std::erase_if(m_sockets, [](const auto& existing) { return existing->isClosed(); });
    m_sockets.push_back(socket);
    return socket;
}

void ZMQContext::closeSockets()
{
    std::vector<std::shared_ptr<ZMQSocket>> sockets;
    {
        MutexLock lock(m_mutex);
        sockets = m_sockets;
    }
    for (auto& socket : sockets)
        socket->close();
}

void ZMQContext::shutdown()
{
    MutexLock lock(m_mutex);
    if (!m_terminated)
        zmq_ctx_shutdown(m_context);
}

void ZMQContext::terminate()
{
    std::thread proxy;
    {
        MutexLock lock(m_mutex);
        if (m_terminated)
            return;
        zmq_ctx_shutdown(m_context);
        proxy = std::move(m_proxyThread);
    }
    // The proxy returns once the context is shut down; it is the only user of its two sockets.
    if (proxy.joinable())
        proxy.join();
    closeSockets();
    MutexLock lock(m_mutex);
    if (m_terminated)
        return;
    while (zmq_ctx_term(m_context) != 0 && zmq_errno() == EINTR) {
    }
    m_terminated = true;
}

void ZMQContext::setupProxy(const std::shared_ptr<ZMQSocket>& frontend, const std::shared_ptr<ZMQSocket>& backend)
{
    MutexLock lock(m_mutex);
    if (m_terminated || m_proxyThread.joinable())
        return;  // one proxy per context; it runs until the context is shut down
    void* frontendHandle = nullptr;
    void* backendHandle = nullptr;
    zmq_pollitem_t item{};
    frontend->getPollItem(item, 0);
    frontendHandle = item.socket;
    backend->getPollItem(item, 0);
    backendHandle = item.socket;
    m_proxyThread = std::thread(&ZMQContext::proxyThreadMain, frontendHandle, backendHandle);
}

void ZMQContext::proxyThreadMain(void* frontend, void* backend)
{
    setCurrentThreadName("com.orvane.ipc.transport.context.proxy");
    int result;
    // A signal interrupts the proxy's wait; the sockets keep their frames, so it simply goes on.
    while ((result = zmq_proxy(frontend, backend, nullptr)) == -1 && zmq_errno() == EINTR) {
    }
    const char* text = zmq_strerror(zmq_errno());
    DKLOG(DKLoggerLevelError, "ZMQ Proxy thread stops working with error",
          (nlohmann::json{{"error_code", result}, {"error_message", text ? text : ""}}));
}

int ZMQContext::pollWithItems(zmq_pollitem_t* items, int32_t count, int64_t timeoutMilliseconds)
{
    return zmq_poll(items, count, static_cast<long>(timeoutMilliseconds));
}

bool ZMQContext::isTerminated() const
{
    MutexLock lock(m_mutex);
    return m_terminated;
}

std::vector<std::shared_ptr<ZMQSocket>> ZMQContext::sockets() const
{
    MutexLock lock(m_mutex);
    return m_sockets;
}
