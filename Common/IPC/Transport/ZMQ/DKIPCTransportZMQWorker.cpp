/*
 * Answers requests on a ZeroMQ reply socket from a dedicated thread. start() connects the socket
 * before it launches run(), which blocks in a receive, turns the frame into a request object,
 * passes it to the incoming data block and sends the result back. A reply socket must alternate
 * receive and send, so once a frame is read the loop either sends a reply or gives up the socket.
 * An interrupted call is retried, a terminated context or a cancellation ends the loop, and other
 * socket failures go through replaceSocket().
 */
#include "Common/IPC/Transport/ZMQ/DKIPCTransportZMQWorker.h"

#include <cerrno>
#include <chrono>

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportError.h"
#include "Common/IPC/Transport/ZMQ/ThreadName.h"
#include "Common/IPC/Transport/ZMQ/ZMQContext.h"
#include "Common/IPC/Transport/ZMQ/ZMQException.h"
#include "Common/IPC/Transport/ZMQ/ZMQSocket.h"
#include "Common/Logger/DKLogger.h"

namespace {

constexpr auto kPauseBeforeReplacement = std::chrono::milliseconds(100);  // keeps a persistent fault from spinning

std::string errorText(const std::optional<Error>& error)
{
    return error ? error->description() : std::string();
}

}  // namespace

std::unique_ptr<DKIPCTransportZMQWorker> DKIPCTransportZMQWorker::workerWithContext(
    std::shared_ptr<ZMQContext> context, std::string endpoint, DKIPCTransportRequestClass requestClass,
    DKIPCTransportProtocol::IncomingDataBlock incomingDataBlock)
{
    return std::make_unique<DKIPCTransportZMQWorker>(std::move(context), std::move(endpoint), std::move(requestClass),
                                                     std::move(incomingDataBlock));
}

DKIPCTransportZMQWorker::DKIPCTransportZMQWorker(std::shared_ptr<ZMQContext> context, std::string endpoint,
                                                 DKIPCTransportRequestClass requestClass,
                                                 DKIPCTransportProtocol::IncomingDataBlock incomingDataBlock)
    : m_context(std::move(context)), m_endpoint(std::move(endpoint)), m_requestClass(std::move(requestClass)),
      m_incomingDataBlock(std::move(incomingDataBlock))
{
}

DKIPCTransportZMQWorker::~DKIPCTransportZMQWorker()
{
    DKLogVerbose("ZMQ Worker dealloc", nullptr);
    // Destroying a std::thread that is still joinable ends the process, so the thread has to be
    // joined before the members go.
    stop();
}

// Both ways to fail, an exception while the socket is created and a refused connect, end in the
// same error in status and a null result. On success status is left untouched.
std::shared_ptr<ZMQSocket> DKIPCTransportZMQWorker::createConnectedSocket(Status& status)
{
    try {
        auto socket = m_context->socketWithType(ZMQ_REP);
        if (socket->connectToEndpoint(m_endpoint))
            return socket;
        // The context's list also holds this socket, so dropping the local pointer would not close
        // it; once closed, it leaves the list when the next socket is created.
        socket->close();
    } catch (const ZMQException&) {
    }
    status = makeUnexpected(Error::make(DKIPCTransportError::kWorkerDomain, -1, "Worker cannot connect to endpoint."));
    return nullptr;
}

Status DKIPCTransportZMQWorker::start()
{
    MutexLock lock(m_mutex);
    Status status;
    // The socket is assigned before the thread exists, so run() can use m_socket without taking
    // the lock.
    m_socket = createConnectedSocket(status);
    if (!m_socket)
        return status;
    m_stopped = false;
    m_thread = std::thread([this] { run(); });
    return {};
}

// Also works on a worker that never started: the thread is not joinable and the socket is null, so
// both steps below are skipped.
void DKIPCTransportZMQWorker::stop()
{
    std::thread thread;
    {
        MutexLock lock(m_mutex);
        if (m_stopped)
            return;  // another stop() ends the thread and closes the socket
        m_stopped = true;
        m_cancelled = true;
        thread = std::move(m_thread);
    }
    // Joined outside the lock; the socket is this caller's alone once the thread has ended.
    if (thread.joinable()) {
        DKLogVerbose("Stopping ZMQ Worker", nullptr);
        thread.join();
    }
    if (m_socket) {
        m_socket->close();
        m_socket.reset();
    }
}

void DKIPCTransportZMQWorker::run()
{
    setCurrentThreadName("com.orvane.ipc.transport.zmq.worker");
    while (!m_cancelled.load()) {
        // Flags of 0 make this a blocking receive, so m_cancelled is looked at again only after
        // the call returns.
        auto frame = m_socket->receiveDataWithFlags(0);
        if (frame) {
            // A request is one frame. The rest of a multi-part message is read and dropped and the sender
            // gets the empty reply, so the socket stays in step and keeps the calls queued behind it.
            if (int dropped = m_socket->discardRemainingFrames(); dropped > 0) {
                DKLogError("IPC request in more than one frame - answered empty.", (nlohmann::json{{"frames", dropped + 1}}));
                if (sendReply(std::string()))
                    continue;
            } else if (handleFrame(*frame)) {
                continue;
            }
            // Reached only when the reply could not be sent. The socket still owes that reply and
            // would refuse the next receive, so it is replaced unless the worker is ending.
            auto error = m_socket->lastError();
            if (m_cancelled.load() || (error && error->code == ETERM) || !replaceSocket())
                return;
            continue;
        }
        auto error = m_socket->lastError();
        if (error && error->code == EINTR)
            continue;  // a signal interrupted the wait; the socket is fine
        if (m_cancelled.load() || (error && error->code == ETERM))
            return;
        DKLogError("There was an error in IPC while receiving data by transport worker.",
                   (nlohmann::json{{"lastError", errorText(error)}}));
        if (!replaceSocket())
            return;
    }
}

// The reply starts empty and is filled only if every step succeeds. An unreadable frame, a missing
// request class or block, or a failure while writing the response therefore still sends an empty
// frame, which releases the waiting caller.
bool DKIPCTransportZMQWorker::handleFrame(const std::string& frame)
{
    std::string reply;
    std::shared_ptr<DKIPCTransportRequestProtocol> request;
    try {
        request = m_requestClass ? m_requestClass(frame) : nullptr;
    } catch (const std::exception& exception) {
        DKLogError("IPC request could not be read.", (nlohmann::json{{"error", exception.what()}}));
    }
    if (request && m_incomingDataBlock) {
        std::optional<nlohmann::json> result;
        try {
            result = m_incomingDataBlock(request->requestDataObject());
        } catch (const std::exception& exception) {
            // A handler that throws must not take the worker down: the caller gets the empty reply.
            DKLogError("IPC handler failed with an exception.", (nlohmann::json{{"error", exception.what()}}));
        }
        // After a handler exception result is still nullopt, and the request object decides what
        // response that gives.
        try {
            if (auto response = request->generateResponseWithObject(result))
                reply = response->rawResponseData();
        } catch (const std::exception& exception) {
            DKLogError("IPC reply could not be written.", (nlohmann::json{{"error", exception.what()}}));
        }
    }
    return sendReply(reply);
}

bool DKIPCTransportZMQWorker::sendReply(const std::string& bytes)
{
    // An interrupted send has queued nothing, so the same bytes are sent again; for other errors
    // the caller chooses between ending and replacing the socket.
    while (!m_socket->sendData(bytes, 0)) {
        auto error = m_socket->lastError();
        if (error && error->code == EINTR)
            continue;
        if (error && error->code == ETERM)
            return false;
        DKLogDebug("There was an error (probably) in IPC while processing data by transport worker.",
                   (nlohmann::json{{"lastError", errorText(error)}}));
        return false;
    }
    return true;
}

bool DKIPCTransportZMQWorker::replaceSocket()
{
    // Closed before the pause, so that the dealer does not hand requests to this socket during the
    // wait.
    m_socket->close();
    // Checked before the sleep so that a worker being stopped ends without the delay.
    if (m_cancelled.load() || m_context->isTerminated())
        return false;
    std::this_thread::sleep_for(kPauseBeforeReplacement);
    Status status;
    auto socket = createConnectedSocket(status);
    if (!socket) {
        DKLogError("IPC transport worker could not replace its socket.",
                   (nlohmann::json{{"error", status.error().message}}));
        return false;
    }
    m_socket = std::move(socket);
    ++m_replacements;
    return true;
}
