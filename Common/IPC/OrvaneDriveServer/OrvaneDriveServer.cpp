/*
 * Passes requests from the transport's worker threads to the delegate on the callbacks queue and
 * hands the result back as the reply. A worker stays blocked while its call runs, so simultaneous
 * requests line up on that queue. Notifications go the other way, straight from the publishing
 * thread to the transport.
 */
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServer.h"

#include "Platform/Dispatch/DispatchQueue.h"

#include "Common/Logger/DKLogger.h"

std::shared_ptr<OrvaneDriveServer> OrvaneDriveServer::serverWithTransport(std::shared_ptr<DKIPCTransportProtocol> transport,
                                                                          DispatchQueuePtr callbacksQueue)
{
    // The private constructor is out of reach of make_shared. Shared ownership is required,
    // because startServer relies on weak_from_this.
    return std::shared_ptr<OrvaneDriveServer>(new OrvaneDriveServer(std::move(transport), std::move(callbacksQueue)));
}

OrvaneDriveServer::OrvaneDriveServer(std::shared_ptr<DKIPCTransportProtocol> transport, DispatchQueuePtr callbacksQueue)
    : m_transport(std::move(transport)), m_callbacksQueue(std::move(callbacksQueue))
{
}

OrvaneDriveServer::~OrvaneDriveServer()
{
    if (m_transport)
        (void)m_transport->close();
}

Status OrvaneDriveServer::startServer()
{
    // A strong reference in the handler would form a cycle, server to transport to handler to
    // server, and the destructor would never run.
    std::weak_ptr<OrvaneDriveServer> weakSelf = weak_from_this();
    m_transport->listenForIncomingDataWithBlock([weakSelf](const nlohmann::json& data) -> std::optional<nlohmann::json> {
        auto self = weakSelf.lock();
        if (!self)
            return std::nullopt;
        auto reply = self->handleIncomingData(data);
        // The owner may have let go meanwhile: the server (and its transport, which joins this worker)
        // must never end on one of its own worker threads, so the reference is dropped elsewhere.
        DispatchQueue::global()->async([self = std::move(self)] {});
        return reply;
    });
    auto status = m_transport->run();
    if (!status)
        return makeUnexpected(Error::wrapping(kErrorDomain, -1, "Transport run failed", status.error()));
    return {};
}

std::optional<nlohmann::json> OrvaneDriveServer::handleIncomingData(const nlohmann::json& requestDataObject)
{
    if (!requestDataObject.is_object())
        return std::nullopt;
    auto method = requestDataObject.find("method");
    // A request such as {"method": 5} ends here with an empty reply and never reaches the
    // delegate.
    if (method == requestDataObject.end() || !method->is_string() || method->get_ref<const std::string&>().empty())
        return std::nullopt;
    // The contains check is needed: operator[] on a const object is undefined for a missing key.
    nlohmann::json params = requestDataObject.contains("params") ? requestDataObject["params"] : nlohmann::json();
    std::optional<nlohmann::json> result;
    // The block may capture locals by reference because sync returns only after it has run.
    m_callbacksQueue->sync([&] {
        // The strong copy keeps the delegate alive for the whole call, even if its owner lets go
        // meanwhile.
        auto delegate = this->delegate();
        if (!delegate)
            return;
        std::optional<Error> error;  // dropped: a handler's error never crosses the channel
        try {
            result = delegate->didReceiveCall(method->get<std::string>(), params, error);
        } catch (const std::exception& exception) {
            // Caught here, on the queue's thread: an exception escaping a queued task ends the process.
            DKLogError("IPC call handler failed with an exception.",
                       (nlohmann::json{{"callName", method->get<std::string>()}, {"error", exception.what()}}));
            result.reset();
        }
    });
    return result;
}

bool OrvaneDriveServer::publishNotification(const DKIPCTransportNotificationProtocol& notification)
{
    auto status = m_transport->postNotification(notification);
    if (!status) {
        DKLogError("[ORVANECONNECT SERVER] Cannot post notification.",
                   (nlohmann::json{{"error", status.error().description()}}));
        return false;
    }
    return true;
}

void OrvaneDriveServer::setDelegate(std::weak_ptr<OrvaneDriveServerDelegate> delegate)
{
    MutexLock lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<OrvaneDriveServerDelegate> OrvaneDriveServer::delegate() const
{
    MutexLock lock(m_mutex);
    // An expired delegate comes back as null, just like one that was never set.
    return m_delegate.lock();
}
