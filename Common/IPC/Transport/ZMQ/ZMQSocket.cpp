/*
 * Wraps one libzmq socket handle, from its creation in the constructor to a single close. After
 * close() the send, receive and option methods return without passing the handle to the library.
 * Bind, connect, send and receiveDataWithFlags clear the last error on entry and store a new one
 * on failure, so a caller reads lastError() right after the failed call and before the next one.
 * m_errorMutex guards that error and the endpoint text, while m_closeMutex serialises closing.
 */
#include "Common/IPC/Transport/ZMQ/ZMQSocket.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Common/IPC/Transport/ZMQ/ZMQContext.h"
#include "Common/IPC/Transport/ZMQ/ZMQException.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"

namespace {

// The number is read first because later library calls may overwrite the thread's errno.
Error libraryError()
{
    int number = zmq_errno();
    const char* text = zmq_strerror(number);
    return Error::make(ZMQSocket::kErrorDomain, number, text ? text : "");
}

}  // namespace

ZMQSocket::ZMQSocket(const std::shared_ptr<ZMQContext>& context, int64_t type)
    : m_context(context), m_contextAddress(context.get()), m_type(type),
      m_socket(zmq_socket(context->handle(), static_cast<int>(type)))
{
    // When this throws, the destructor does not run, and there is no handle to close.
    if (!m_socket) {
        int number = zmq_errno();
        const char* text = zmq_strerror(number);
        throw ZMQException(text ? text : "", number);
    }
}

ZMQSocket::~ZMQSocket()
{
    close();
}

// Idempotent: a second call, including the destructor's, finds m_closed set and returns true. A
// zmq_close failure is only recorded; the socket still counts as closed and the result is still
// true.
bool ZMQSocket::close()
{
    MutexLock lock(m_closeMutex);
    if (m_closed.load())
        return true;
    // Zero linger discards messages not yet sent. Otherwise terminating the context could wait
    // without limit for a peer that never reads them.
    int linger = 0;
    zmq_setsockopt(m_socket, ZMQ_LINGER, &linger, sizeof(linger));
    if (zmq_close(m_socket) != 0)
        recordLibraryError("ZMQ Socket - close error.");
    m_closed = true;
    return true;
}

bool ZMQSocket::bindToEndpoint(const std::optional<std::string>& endpoint)
{
    clearLastError();
    {
        MutexLock lock(m_errorMutex);
        // Stored before the checks, so endpoint() and description() show the requested address
        // even when the bind fails.
        m_endpoint = endpoint.value_or("");
    }
    if (!endpoint || m_closed.load()) {
        if (!endpoint) {
            errno = EINVAL;
            recordError(Error::make(kErrorDomain, EINVAL, zmq_strerror(EINVAL)), "ZMQ Socket - bind error.",
                        DKLoggerLevelDebug);
        } else {
            recordError(Error::make(kErrorDomain, ENOTSOCK, zmq_strerror(ENOTSOCK)), "ZMQ Socket - bind error.",
                        DKLoggerLevelDebug);
        }
        return false;
    }
    if (zmq_bind(m_socket, endpoint->c_str()) != 0) {
        recordLibraryError("ZMQ Socket - bind error.");
        return false;
    }
    return true;
}

bool ZMQSocket::connectToEndpoint(const std::optional<std::string>& endpoint)
{
    clearLastError();
    {
        MutexLock lock(m_errorMutex);
        m_endpoint = endpoint.value_or("");
    }
    if (!endpoint) {
        recordError(Error::make(kErrorDomain, 22, "Cannot connect to nil endpoint."), "ZMQ Socket - connect error.",
                    DKLoggerLevelError);
        return false;
    }
    if (m_closed.load()) {
        recordError(Error::make(kErrorDomain, ENOTSOCK, zmq_strerror(ENOTSOCK)), "ZMQ Socket - connect error.",
                    DKLoggerLevelDebug);
        return false;
    }
    if (zmq_connect(m_socket, endpoint->c_str()) != 0) {
        recordLibraryError("ZMQ Socket - connect error.");
        return false;
    }
    return true;
}

bool ZMQSocket::sendData(std::string_view data, int32_t flags)
{
    clearLastError();
    if (m_closed.load()) {
        recordError(Error::make(kErrorDomain, ENOTSOCK, zmq_strerror(ENOTSOCK)), "ZMQ Socket - send error.",
                    DKLoggerLevelDebug);
        return false;
    }
    zmq_msg_t message;
    if (zmq_msg_init_size(&message, data.size()) != 0) {
        recordLibraryError("ZMQ Socket - msgInit error.");
        return false;
    }
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    // The empty frame itself is still sent.
    if (!data.empty())
        std::memcpy(zmq_msg_data(&message), data.data(), data.size());
    int result = zmq_msg_send(&message, m_socket, flags);
    if (result == -1) {
        // Captured before zmq_msg_close, which could change errno. After a failed send the message
        // still belongs to this method and has to be released here.
        Error error = libraryError();
        zmq_msg_close(&message);
        recordError(std::move(error), "ZMQ Socket - send error.", DKLoggerLevelDebug);
        return false;
    }
    zmq_msg_close(&message);
    return true;
}

// Returns nullopt on failure and an empty string for an empty frame, so callers must test the
// optional and not the text. With flags equal to ZMQ_DONTWAIT a failed receive also leaves
// lastError() empty.
std::optional<std::string> ZMQSocket::receiveDataWithFlags(int32_t flags)
{
    clearLastError();
    if (m_closed.load()) {
        if (flags != ZMQ_DONTWAIT)
            recordError(Error::make(kErrorDomain, ENOTSOCK, zmq_strerror(ENOTSOCK)), "ZMQ Socket - receive error.",
                        DKLoggerLevelDebug);
        return std::nullopt;
    }
    zmq_msg_t message;
    if (zmq_msg_init(&message) != 0) {
        recordLibraryError("ZMQ Socket - msgInit error.");
        return std::nullopt;
    }
    if (zmq_msg_recv(&message, m_socket, flags) == -1) {
        Error error = libraryError();
        zmq_msg_close(&message);
        // A failed non-blocking receive means: nothing is waiting.
        if (flags != ZMQ_DONTWAIT)
            recordError(std::move(error), "ZMQ Socket - receive error.", DKLoggerLevelDebug);
        return std::nullopt;
    }
    // Built from pointer and size because a frame has no terminator and may contain zero bytes.
    std::string data(static_cast<const char*>(zmq_msg_data(&message)), zmq_msg_size(&message));
    zmq_msg_close(&message);
    return data;
}

// Reads off what is left of the message whose first frame was just received. For a message of
// three frames it drops two and returns 2; for a single frame the first check finds nothing more
// and it returns 0.
int ZMQSocket::discardRemainingFrames()
{
    int dropped = 0;
    while (!m_closed.load()) {
        int more = 0;
        size_t size = sizeof more;
        if (zmq_getsockopt(m_socket, ZMQ_RCVMORE, &more, &size) != 0 || more == 0)
            break;
        zmq_msg_t message;
        if (zmq_msg_init(&message) != 0)
            break;
        int received = zmq_msg_recv(&message, m_socket, 0);
        zmq_msg_close(&message);
        if (received == -1) {
            // Nothing was read, so the loop asks again whether frames remain and retries without
            // counting.
            if (zmq_errno() == EINTR)
                continue;
            break;
        }
        ++dropped;
    }
    return dropped;
}

// The result is the size of the whole message, not of the part copied: a 10-byte message read into
// a 4-byte buffer returns 10 and the rest is lost. Failures give -1 and do not update lastError().
int32_t ZMQSocket::receiveWithBuffer(void* buffer, int64_t length, int32_t flags)
{
    if (m_closed.load())
        return -1;
    return zmq_recv(m_socket, buffer, static_cast<size_t>(length), flags);
}

bool ZMQSocket::setData(std::string_view data, int32_t option)
{
    if (m_closed.load() || zmq_setsockopt(m_socket, option, data.data(), data.size()) != 0) {
        recordLibraryError("ZMQ Socket - setData error.");
        return false;
    }
    return true;
}

// Passes the raw bytes of the value. The library checks the length against the option, so the int
// or the 64-bit setter must match the option's own type.
bool ZMQSocket::setIntOption(int32_t option, int value)
{
    return setData(std::string_view(reinterpret_cast<const char*>(&value), sizeof(value)), option);
}

bool ZMQSocket::setInt64Option(int32_t option, int64_t value)
{
    return setData(std::string_view(reinterpret_cast<const char*>(&value), sizeof(value)), option);
}

std::optional<std::string> ZMQSocket::dataForOption(int32_t option)
{
    std::array<char, 255> buffer{};
    // In and out: the library reads it as the capacity, 255 bytes, and overwrites it with the
    // length used. Integer options come back as raw bytes, and string options include their
    // terminating zero.
    size_t size = buffer.size();
    if (m_closed.load() || zmq_getsockopt(m_socket, option, buffer.data(), &size) != 0) {
        recordLibraryError("ZMQ Socket - getData error.");
        return std::nullopt;
    }
    return std::string(buffer.data(), size);
}

// The topic is a prefix match on the start of each message. Failure is reported only through the
// result, not through lastError().
bool ZMQSocket::subscribe(std::string_view topic)
{
    if (m_closed.load())
        return false;
    return zmq_setsockopt(m_socket, ZMQ_SUBSCRIBE, topic.data(), topic.size()) == 0;
}

bool ZMQSocket::subscribeAll()
{
    // An empty prefix matches every message; without a subscription a subscriber socket receives
    // nothing.
    return subscribe(std::string_view());
}

// Applies to blocking receives, which fail with EAGAIN once the time has passed; -1 waits without
// limit.
void ZMQSocket::setTimeout(int32_t milliseconds)
{
    if (!m_closed.load())
        zmq_setsockopt(m_socket, ZMQ_RCVTIMEO, &milliseconds, sizeof(milliseconds));
}

// Clears revents so that a reused item carries no result from an earlier poll.
// ZMQContext::setupProxy passes events 0 because it needs only the raw handle.
void ZMQSocket::getPollItem(zmq_pollitem_t& item, int16_t events) const
{
    item.socket = m_socket;
    item.events = events;
    item.revents = 0;
}

std::string ZMQSocket::endpoint() const
{
    MutexLock lock(m_errorMutex);
    return m_endpoint;
}

std::optional<Error> ZMQSocket::lastError() const
{
    MutexLock lock(m_errorMutex);
    return m_lastError;
}

// The numbers are the socket type constants of zmq.h; types without a case here, such as 9 and 10,
// give UNKNOWN.
std::string ZMQSocket::typeName(int64_t type)
{
    switch (type) {
    case 0: return "ZMQ_PAIR";
    case 1: return "ZMQ_PUB";
    case 2: return "ZMQ_SUB";
    case 3: return "ZMQ_REQ";
    case 4: return "ZMQ_REP";
    case 5: return "ZMQ_DEALER";
    case 6: return "ZMQ_ROUTER";
    case 7: return "ZMQ_PULL";
    case 8: return "ZMQ_PUSH";
    case 11: return "ZMQ_STREAM";
    default: return "UNKNOWN";
    }
}

std::string ZMQSocket::description() const
{
    char buffer[512];
    // Text beyond 511 characters is cut off. endpoint() takes m_errorMutex, so this must not be
    // called with that lock held.
    std::snprintf(buffer, sizeof(buffer), "<ZMQSocket: %p (ctx=%p, type=%s, endpoint=%s, closed=%d)>",
                  static_cast<const void*>(this), m_contextAddress, typeName(m_type).c_str(), endpoint().c_str(),
                  m_closed.load() ? 1 : 0);
    return buffer;
}

void ZMQSocket::clearLastError()
{
    MutexLock lock(m_errorMutex);
    m_lastError.reset();
}

void ZMQSocket::recordLibraryError(const char* message)
{
    recordError(libraryError(), message, DKLoggerLevelDebug);
}

void ZMQSocket::recordError(Error error, const char* message, int level)
{
    // Built before the error is moved into m_lastError. The logging below runs after the lock is
    // released, so a slow log does not hold up readers of lastError().
    nlohmann::json params = {{"error", errorMessage(error)}};
    {
        MutexLock lock(m_errorMutex);
        m_lastError = std::move(error);
    }
    DKLOG(level, message, params);
}
