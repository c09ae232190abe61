#include "Common/IPC/Transport/ZMQ/DKIPCTransportZMQ.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportError.h"
#include "Common/IPC/Transport/ZMQ/DKIPCTransportZMQWorker.h"
#include "Common/IPC/Transport/ZMQ/ThreadName.h"
#include "Common/IPC/Transport/ZMQ/ZMQContext.h"
#include "Common/IPC/Transport/ZMQ/ZMQException.h"
#include "Common/IPC/Transport/ZMQ/ZMQSocket.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"

namespace {

constexpr int64_t kReaderPollMilliseconds = 100;  // how long the reader waits before it checks for cancellation

Error transportError(std::string message)
{
    return Error::make(DKIPCTransportError::kZMQDomain, -1, std::move(message));
}

Error exceptionError(const ZMQException& exception, int code)
{
    // The message stays empty: the error carries only the exception's user info.
    return Error{DKIPCTransportError::kZMQDomain, code, std::string(), exception.userInfo()};
}

std::string errorDescription(const std::optional<Error>& error)
{
    return error ? error->description() : std::string();
}

}  // namespace

std::shared_ptr<DKIPCTransportZMQ> DKIPCTransportZMQ::create(DispatchQueuePtr callbacksQueue,
                                                             DKIPCTransportConfiguration configuration,
                                                             DKIPCTransportRequestClass requestClass,
                                                             DKIPCTransportNotificationClass notificationClass)
{
    return std::shared_ptr<DKIPCTransportZMQ>(new DKIPCTransportZMQ(
        std::move(callbacksQueue), std::move(configuration), std::move(requestClass), std::move(notificationClass)));
}

DKIPCTransportZMQ::DKIPCTransportZMQ(DispatchQueuePtr callbacksQueue, DKIPCTransportConfiguration configuration,
                                     DKIPCTransportRequestClass requestClass,
                                     DKIPCTransportNotificationClass notificationClass)
    : m_callbacksQueue(std::move(callbacksQueue)), m_configuration(std::move(configuration)),
      m_requestClass(std::move(requestClass)), m_notificationClass(std::move(notificationClass))
{
}

DKIPCTransportZMQ::~DKIPCTransportZMQ()
{
    DKLogVerbose("ZMQ Transport instance - deallocing", nullptr);
    std::shared_ptr<ZMQContext> context;
    std::vector<std::unique_ptr<DKIPCTransportZMQWorker>> workers;
    std::thread reader;
    {
        MutexLock lock(m_mutex);
        context = m_context;
        workers = std::move(m_workers);
        reader = std::move(m_socketReaderThread);
    }
    // Shutting the context down wakes the workers and the reader out of their blocking calls; they are
    // joined without the transport lock, which a handler may still need to publish.
    if (context)
        context->shutdown();
    m_readerCancelled = true;
    if (reader.joinable())
        reader.join();
    for (auto& worker : workers)
        worker->stop();
    workers.clear();
    if (context)
        context->terminate();
}

Status DKIPCTransportZMQ::run()
{
    switch (m_configuration.endpointType) {
    case DKIPCTransportConfiguration::server:
        return bind();
    case DKIPCTransportConfiguration::client:
        return connect();
    default:
        return makeUnexpected(transportError("Incorrect transport type. Should be 'server' or 'client'."));
    }
}

Status DKIPCTransportZMQ::bind()
{
    DKLogDebug("ZMQ Binding server",
               (nlohmann::json{{"api", m_configuration.apiEndpoint}, {"notifications", m_configuration.notifyEndpoint}}));
    MutexLock lock(m_mutex);
    std::optional<Error> error;
    try {
        m_context = ZMQContext::create();
        m_routerSocket = m_context->socketWithType(ZMQ_ROUTER);
        m_dealerSocket = m_context->socketWithType(ZMQ_DEALER);
        m_notificationsSocket = m_context->socketWithType(ZMQ_PUB);
        m_routerSocket->setInt64Option(ZMQ_MAXMSGSIZE, m_configuration.maxMessageSize);
        m_notificationsSocket->setIntOption(ZMQ_SNDHWM, m_configuration.notificationHighWaterMark);

        bool routerBound = m_routerSocket->bindToEndpoint(m_configuration.apiEndpoint);
        bool dealerBound = routerBound && m_dealerSocket->bindToEndpoint(std::string(kWorkersEndpoint));
        if (routerBound && dealerBound) {
            IncomingDataBlock handler;
            {
                MutexLock listenerLock(m_listenerMutex);
                handler = m_incomingDataListenerBlock;
            }
            for (uint64_t i = 0; i < m_workersCount; ++i)
                m_workers.push_back(
                    DKIPCTransportZMQWorker::workerWithContext(m_context, kWorkersEndpoint, m_requestClass, handler));
            for (auto& worker : m_workers) {
                if (auto started = worker->start(); !started)
                    error = Error::wrapping(DKIPCTransportError::kZMQDomain, -1, "Cannot start worker", started.error());
            }
            if (!error)
                m_context->setupProxy(m_routerSocket, m_dealerSocket);
        } else if (auto routerError = m_routerSocket->lastError()) {
            error = Error::wrapping(DKIPCTransportError::kZMQDomain, -1, "Cannot bind to router endpoint.", *routerError);
        } else if (auto dealerError = m_dealerSocket->lastError()) {
            error = Error::wrapping(DKIPCTransportError::kZMQDomain, -1, "Cannot bind to dealer endpoint.", *dealerError);
        } else {
            error = transportError("Cannot setup API endpoint. Unknown error.");
        }
        // Also after an API-side failure: clients can still receive notifications.
        if (!m_notificationsSocket->bindToEndpoint(m_configuration.notifyEndpoint))
            error = m_notificationsSocket->lastError();
    } catch (const ZMQException& exception) {
        error = exceptionError(exception, -1);
    }
    if (error)
        return makeUnexpected(std::move(*error));
    return {};
}

std::shared_ptr<ZMQSocket> DKIPCTransportZMQ::newRequestSocketLocked()
{
    auto socket = m_context->socketWithType(ZMQ_REQ);
    socket->setInt64Option(ZMQ_MAXMSGSIZE, m_configuration.maxMessageSize);
    // A send never waits longer than a reply would.
    socket->setIntOption(ZMQ_SNDTIMEO, static_cast<int>(m_configuration.receiveTimeout.count()));
    return socket;
}

Status DKIPCTransportZMQ::connect()
{
    DKLogDebug("ZMQ Connecting client",
               (nlohmann::json{{"api", m_configuration.apiEndpoint}, {"notifications", m_configuration.notifyEndpoint}}));
    MutexLock lock(m_mutex);
    std::optional<Error> error;
    m_closing = false;
    try {
        m_context = ZMQContext::create();
        m_requestsSocket = newRequestSocketLocked();
        m_notificationsSocket = m_context->socketWithType(ZMQ_SUB);
        m_notificationsSocket->setIntOption(ZMQ_RCVHWM, m_configuration.notificationHighWaterMark);
        m_notificationsSocket->setInt64Option(ZMQ_MAXMSGSIZE, m_configuration.maxMessageSize);

        if (!m_requestsSocket->connectToEndpoint(m_configuration.apiEndpoint))
            error = m_requestsSocket->lastError();
        bool subscribed = m_notificationsSocket->connectToEndpoint(m_configuration.notifyEndpoint) &&
                          m_notificationsSocket->subscribeAll();
        if (subscribed) {
            if (!m_socketReaderThread.joinable()) {
                m_readerCancelled = false;
                m_socketReaderThread = std::thread([this, subscriber = m_notificationsSocket] { readerLoop(subscriber); });
            }
        } else {
            error = m_notificationsSocket->lastError().value_or(transportError("Cannot subscribe to notifications."));
        }
    } catch (const ZMQException& exception) {
        error = exceptionError(exception, 0);
    }
    if (error)
        return makeUnexpected(std::move(*error));
    return {};
}

Status DKIPCTransportZMQ::close()
{
    DKLogVerbose("ZMQ Transport instance got 'close' call", nullptr);
    Stopped stopped;
    {
        MutexLock lock(m_mutex);
        if (!m_requestsSocket)
            return {};
        m_closing = true;
        stopped = takeRunningLocked();
        // A call in progress owns the request socket until it sees m_closing; it closes the socket then.
        if (!m_callInProgress) {
            m_requestsSocket->close();
            m_requestsSocket.reset();
        }
    }
    endRunning(std::move(stopped));
    return {};
}

void DKIPCTransportZMQ::stop()
{
    Stopped stopped;
    {
        MutexLock lock(m_mutex);
        stopped = takeRunningLocked();
    }
    endRunning(std::move(stopped));
}

DKIPCTransportZMQ::Stopped DKIPCTransportZMQ::takeRunningLocked()
{
    Stopped stopped;
    if (!m_socketReaderThread.joinable())
        return stopped;
    m_readerCancelled = true;
    stopped.reader = std::move(m_socketReaderThread);
    stopped.workers = std::move(m_workers);
    m_workers.clear();
    return stopped;
}

void DKIPCTransportZMQ::endRunning(Stopped stopped)
{
    if (stopped.reader.joinable()) {
        DKLogVerbose("ZMQ Transport instance - stopping socket reader.", nullptr);
        stopped.reader.join();  // the reader closes the subscriber on its way out
    }
    if (!stopped.workers.empty())
        DKLogVerbose("ZMQ Transport instance - stopping workers.", nullptr);
    for (auto& worker : stopped.workers)
        worker->stop();
}

void DKIPCTransportZMQ::finishCall()
{
    MutexLock lock(m_mutex);
    m_callInProgress = false;
    if (m_closing.load() && m_requestsSocket) {
        m_requestsSocket->close();
        m_requestsSocket.reset();
    }
}

void DKIPCTransportZMQ::recreateRequestSocketLocked()
{
    if (m_requestsSocket)
        m_requestsSocket->close();
    m_requestsSocket.reset();
    try {
        auto socket = newRequestSocketLocked();
        if (socket->connectToEndpoint(m_configuration.apiEndpoint))
            m_requestsSocket = std::move(socket);
    } catch (const ZMQException&) {
        // The context is gone: later calls report that they cannot send.
    }
}

Expected<std::shared_ptr<DKIPCTransportResponseProtocol>> DKIPCTransportZMQ::executeRequest(
    const DKIPCTransportRequestProtocol& request)
{
    auto bytes = request.rawData();
    if (!bytes)
        return makeUnexpected(bytes.error());
    MutexLock callLock(m_callMutex);
    std::shared_ptr<ZMQSocket> socket;
    {
        MutexLock lock(m_mutex);
        socket = m_closing.load() ? nullptr : m_requestsSocket;
        if (socket)
            m_callInProgress = true;
    }
    if (!socket) {
        DKLogVerbose("ZMQ Execute request - unknown error.", nullptr);
        return makeUnexpected(transportError("Cannot send data using ZMQ socket - unknown error"));
    }
    // From here this call alone uses the request socket; m_mutex is taken only to replace it.
    struct CallEnd {
        DKIPCTransportZMQ* transport;
        ~CallEnd() { transport->finishCall(); }
    } callEnd{this};
    auto startOver = [&] {
        MutexLock lock(m_mutex);
        if (!m_closing.load())
            recreateRequestSocketLocked();
    };

    bool sent = false;
    while (!(sent = socket->sendData(*bytes, 0))) {
        auto error = socket->lastError();
        if (!error || error->code != EINTR || m_closing.load())
            break;
    }
    if (!sent) {
        auto socketError = socket->lastError();
        startOver();
        if (socketError) {
            DKLogVerbose("ZMQ Execute request - socket error.", (nlohmann::json{{"error", errorMessage(*socketError)}}));
            return makeUnexpected(Error::wrapping(DKIPCTransportError::kZMQDomain, -1,
                                                  "Cannot send data using ZMQ socket - socket error.", *socketError));
        }
        DKLogVerbose("ZMQ Execute request - unknown error.", nullptr);
        return makeUnexpected(transportError("Cannot send data using ZMQ socket - unknown error"));
    }

    using Clock = std::chrono::steady_clock;
    constexpr auto kPollSlice = std::chrono::milliseconds(50);  // how soon a waiting call notices close()
    const auto deadline = Clock::now() + m_configuration.receiveTimeout;
    for (;;) {
        if (m_closing.load())
            return makeUnexpected(transportError(kClosedMessage));
        auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (remaining.count() <= 0) {
            startOver();
            auto timeoutError = transportError(kReceiveTimeoutMessage);
            timeoutError.userInfo["timeoutMilliseconds"] = m_configuration.receiveTimeout.count();
            return makeUnexpected(std::move(timeoutError));
        }
        zmq_pollitem_t item{};
        socket->getPollItem(item, ZMQ_POLLIN);
        int ready = ZMQContext::pollWithItems(&item, 1, std::min(remaining, kPollSlice).count());
        if (ready == 0 || (ready < 0 && zmq_errno() == EINTR))
            continue;
        std::optional<std::string> reply;
        if (ready > 0)
            reply = socket->receiveDataWithFlags(ZMQ_DONTWAIT);
        if (!reply) {
            // The socket now waits for a reply that will not come: start over with a fresh one, and tell
            // the caller that this call has no answer.
            auto socketError = socket->lastError();
            startOver();
            DKLogVerbose("ZMQ Execute request - receive error.", nullptr);
            if (socketError)
                return makeUnexpected(
                    Error::wrapping(DKIPCTransportError::kZMQDomain, -1, kReceiveFailedMessage, *socketError));
            return makeUnexpected(transportError(kReceiveFailedMessage));
        }
        return request.generateResponseWithData(reply);
    }
}

void DKIPCTransportZMQ::listenForIncomingDataWithBlock(IncomingDataBlock block)
{
    MutexLock lock(m_mutex);
    MutexLock listenerLock(m_listenerMutex);
    m_incomingDataListenerBlock = std::move(block);
}

Status DKIPCTransportZMQ::postNotification(const DKIPCTransportNotificationProtocol& notification)
{
    MutexLock lock(m_mutex);
    auto bytes = notification.rawData();
    if (!bytes) {
        DKLogVerbose("ZMQ Posting notification - data error.", nullptr);
        return makeUnexpected(
            Error::wrapping(DKIPCTransportError::kZMQDomain, -1, "Cannot post notification. Data error.", bytes.error()));
    }
    if (m_notificationsSocket && m_notificationsSocket->sendData(*bytes, 0))
        return {};
    auto socketError = m_notificationsSocket ? m_notificationsSocket->lastError() : std::nullopt;
    if (socketError) {
        DKLogVerbose("ZMQ Posting notification - socket error.", (nlohmann::json{{"error", errorMessage(*socketError)}}));
        return makeUnexpected(
            Error::wrapping(DKIPCTransportError::kZMQDomain, -1, "Cannot post notification. Socket error.", *socketError));
    }
    lock.unlock();
    DKLogVerbose("ZMQ Posting notification - unknown error.", nullptr);
    return makeUnexpected(transportError("Unknown error."));
}

void DKIPCTransportZMQ::listenForIncomingNotificationWithBlock(IncomingNotificationBlock block)
{
    MutexLock lock(m_mutex);
    MutexLock listenerLock(m_listenerMutex);
    m_incomingNotificationListenerBlock = std::move(block);
}

int DKIPCTransportZMQ::workerSocketReplacements() const
{
    MutexLock lock(m_mutex);
    int total = 0;
    for (const auto& worker : m_workers)
        total += worker->socketReplacements();
    return total;
}

std::string DKIPCTransportZMQ::socketReaderName() const
{
    return std::string("com.orvane.ipc.transport.socket.reader (") +
           (m_configuration.endpointType == DKIPCTransportConfiguration::server ? "server" : "client") + ")";
}

DKIPCTransportProtocol::IncomingNotificationBlock DKIPCTransportZMQ::currentNotificationListener() const
{
    MutexLock lock(m_listenerMutex);
    return m_incomingNotificationListenerBlock;
}

void DKIPCTransportZMQ::readerLoop(std::shared_ptr<ZMQSocket> subscriber)
{
    setCurrentThreadName(socketReaderName());
    while (!m_readerCancelled.load()) {
        if (auto error = subscriber->lastError()) {
            DKLogError("There was an error in IPC while receiving data.",
                       (nlohmann::json{{"lastError", errorDescription(error)}}));
            break;
        }
        // Waits at most 0.1 s, so a cancelled reader ends promptly and an idle client stays cheap.
        zmq_pollitem_t item{};
        subscriber->getPollItem(item, ZMQ_POLLIN);
        int ready = ZMQContext::pollWithItems(&item, 1, kReaderPollMilliseconds);
        if (ready < 0) {
            if (zmq_errno() == EINTR)
                continue;
            break;  // the context is shutting down
        }
        while (ready > 0 && !m_readerCancelled.load()) {
            auto frame = subscriber->receiveDataWithFlags(ZMQ_DONTWAIT);
            if (!frame)
                break;
            MutexLock lock(subscriber->processingMutex());
            if (m_configuration.endpointType == DKIPCTransportConfiguration::client && !m_readerCancelled.load())
                processNotificationFrame(*frame);
        }
    }
    subscriber->close();
}

void DKIPCTransportZMQ::processNotificationFrame(const std::string& frame)
{
    DKLogVerbose("ZMQ Transport instance will process notification", nullptr);
    Expected<DKIPCTransportNotificationList> notifications = makeUnexpected(transportError("No notification reader."));
    if (m_notificationClass)
        notifications = m_notificationClass(frame);
    if (!notifications) {
        DKLogError("Cannot deserialize notification data.",
                   (nlohmann::json{{"error", notifications.error().description()}}));
        return;
    }
    if (!currentNotificationListener())
        return;
    std::weak_ptr<DKIPCTransportZMQ> weakSelf = weak_from_this();
    for (auto& notification : *notifications) {
        m_callbacksQueue->async([weakSelf, notification] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            DKLogDebug("ZMQ Transport instance parocessing notification",
                       (nlohmann::json{{"name", notification->name().value_or("")}}));
            if (auto listener = self->currentNotificationListener())
                listener(notification);
        });
    }
}
