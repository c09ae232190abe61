// One libzmq socket: single-part frames in and out, with each library failure recorded as `lastError`
// and logged. The layer adds no framing, retries or time-outs of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <zmq.h>

#include "Platform/Error.h"
#include "Platform/Dispatch/Mutex.h"

class ZMQContext;

// Owner: the ZMQContext that created it (and the transport that uses it). A libzmq socket is used by one
// thread at a time; only close() may be called from any thread (guarded by m_closeMutex, so the library
// socket is closed once). lastError is guarded by m_errorMutex so any thread may read it.
class ZMQSocket {
public:
    static constexpr const char* kErrorDomain = "com.orvane.zmq.error";

    // Throws ZMQException when the library cannot create the socket.
    ZMQSocket(const std::shared_ptr<ZMQContext>& context, int64_t type);
    // Closes the socket.
    ~ZMQSocket();
    ZMQSocket(const ZMQSocket&) = delete;
    ZMQSocket& operator=(const ZMQSocket&) = delete;

    // Sets ZMQ_LINGER to 0 (unsent frames are dropped) and closes; always leaves the socket closed.
    bool close();
    // endpoint none: fails with code 22 "Cannot connect to nil endpoint." (connect only).
    bool bindToEndpoint(const std::optional<std::string>& endpoint);
    bool connectToEndpoint(const std::optional<std::string>& endpoint);
    // One single-part frame of exactly data's length (zero bytes make an empty frame).
    bool sendData(std::string_view data, int32_t flags);
    // One frame, or none. With flags == ZMQ_DONTWAIT a failure is silent and records nothing.
    std::optional<std::string> receiveDataWithFlags(int32_t flags);
    // Receives and drops the rest of a multi-part message whose first frame was just received; returns how
    // many frames were dropped (0 for a single-part message).
    int discardRemainingFrames();
    // zmq_recv into the buffer; records and logs nothing.
    int32_t receiveWithBuffer(void* buffer, int64_t length, int32_t flags);
    bool setData(std::string_view data, int32_t option);
    bool setIntOption(int32_t option, int value);
    bool setInt64Option(int32_t option, int64_t value);
    // At most 255 bytes of the option's value.
    std::optional<std::string> dataForOption(int32_t option);
    bool subscribe(std::string_view topic);
    bool subscribeAll();
    // ZMQ_RCVTIMEO in milliseconds; the library's result is ignored.
    void setTimeout(int32_t milliseconds);
    void getPollItem(zmq_pollitem_t& item, int16_t events) const;

    bool isClosed() const { return m_closed.load(); }
    int64_t type() const { return m_type; }
    std::string endpoint() const;
    std::optional<Error> lastError() const;
    std::shared_ptr<ZMQContext> context() const { return m_context.lock(); }
    // "<ZMQSocket: %p (ctx=%p, type=%s, endpoint=%s, closed=%d)>"
    std::string description() const;
    // The socket-type name used by description(): "ZMQ_PAIR" ... "ZMQ_STREAM", else "UNKNOWN".
    static std::string typeName(int64_t type);
    // The lock that serializes notification processing on a subscriber (held by its reader).
    Mutex& processingMutex() RETURN_CAPABILITY(m_processingMutex) { return m_processingMutex; }

private:
    void clearLastError();
    // Records the library's current error and logs `message` at debug level with {"error": ...}.
    void recordLibraryError(const char* message);
    void recordError(Error error, const char* message, int level);

    // Set once in the constructor.
    std::weak_ptr<ZMQContext> m_context;
    const void* m_contextAddress;
    const int64_t m_type;
    void* m_socket;
    // Held by close() alone, which then records its error under m_errorMutex.
    Mutex m_closeMutex ACQUIRED_BEFORE(m_errorMutex);
    std::atomic<bool> m_closed{false};
    // Guarded by m_errorMutex.
    mutable Mutex m_errorMutex;
    std::optional<Error> m_lastError GUARDED_BY(m_errorMutex);
    std::string m_endpoint GUARDED_BY(m_errorMutex);
    // Held by a subscriber's reader while it processes a frame.
    Mutex m_processingMutex;
};
