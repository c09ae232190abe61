// One transfer of a URL session: created suspended, started by resume(), cancelled by cancel(), and
// reported exactly once, to its completion handler or, without one, to the session's delegate.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "Modules/Networking/URLLoading/URLRequest.h"
#include "Platform/Error.h"
#include "Platform/Dispatch/Mutex.h"

class URLSessionEngine;
struct TransferState;

// Units are bytes; a total of -1 means unknown.
struct TransferProgress {
    std::int64_t totalUnitCount = 0;
    std::int64_t completedUnitCount = 0;
};

// Thread-safe: all public methods. Owned by whoever created it and, while running, by its session.
class URLSessionTask : public std::enable_shared_from_this<URLSessionTask> {
public:
    enum class State { suspended, running, canceling, completed };
    // (body, response, error): the body is absent exactly when the error is present.
    using DataCompletion =
        std::function<void(std::optional<Bytes>, std::shared_ptr<const URLResponse>, std::optional<Error>)>;

    std::uint64_t taskIdentifier() const { return m_identifier; }
    const URLRequest& originalRequest() const { return m_request; }

    // Starts the transfer; a second call does nothing.
    void resume();
    // Runs the transfer on the calling thread instead of the session's, over a connection the session
    // keeps alive between such transfers, and returns once it has been reported (completion handler or
    // delegate, on this thread). cancel() from another thread ends it within about a second even when
    // no byte moves. Does nothing when the task is not suspended.
    void resumeOnCallingThread();
    // Stops the transfer; it completes with URLError cancelled (-999) unless it already completed. A
    // request that awaits its answer once sent (URLRequest::awaitsAnswerOnceSent) and went whole goes on
    // for at most kAnswerAfterCancelTimeout, and completes as its answer says when that came in time.
    void cancel();
    static constexpr std::chrono::seconds kAnswerAfterCancelTimeout{5};
    // As cancel(), for a caller that acts on what the service made of a request it received whole (the
    // removal of a new file deletes the entry its upload made): such a request goes on for its answer
    // until its own time-out (URLRequest::timeoutInterval) instead of kAnswerAfterCancelTimeout. A cancel()
    // after it cuts that wait back to kAnswerAfterCancelTimeout from then on (an end that must stay
    // bounded); after a cancel() it changes nothing.
    void cancelAwaitingAnswer();

    State state() const;
    // A GET or HEAD that sends no body: cancelling it changes nothing in the service.
    bool isRead() const;
    std::shared_ptr<const URLResponse> response() const;
    std::int64_t countOfBytesSent() const { return m_bytesSent.load(); }
    std::int64_t countOfBytesExpectedToSend() const { return m_bytesExpectedToSend.load(); }
    std::int64_t countOfBytesReceived() const { return m_bytesReceived.load(); }
    std::int64_t countOfBytesExpectedToReceive() const { return m_bytesExpectedToReceive.load(); }
    // Download progress: expected and received bytes.
    TransferProgress progress() const;

    ~URLSessionTask();

private:
    friend class URLSessionEngine;
    friend class URLSession;
    friend struct TransferState;
    enum class BodySource { none, data, file };

    URLSessionTask(std::uint64_t identifier, URLRequest request, std::weak_ptr<URLSessionEngine> engine);
    // cancel() and cancelAwaitingAnswer(): a request that awaits its answer once sent is given
    // `answerWait` for it.
    void cancel(std::chrono::milliseconds answerWait);

    // Set once at creation.
    const std::uint64_t m_identifier;
    const URLRequest m_request;
    const std::weak_ptr<URLSessionEngine> m_engine;
    BodySource m_bodySource = BodySource::none;
    Bytes m_uploadData;
    std::filesystem::path m_uploadFile;
    DataCompletion m_completion;  // empty: delegate-driven

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    State m_state GUARDED_BY(m_mutex) = State::suspended;
    // Set by the first cancel: how long a request that awaits its answer once sent is given for it; and,
    // once a plain cancel followed a longer wait, the time by which that wait ends at the latest.
    std::chrono::milliseconds m_answerWait GUARDED_BY(m_mutex) = kAnswerAfterCancelTimeout;
    std::optional<std::chrono::steady_clock::time_point> m_answerWaitEnd GUARDED_BY(m_mutex);
    std::shared_ptr<const URLResponse> m_response GUARDED_BY(m_mutex);

    std::atomic<std::int64_t> m_bytesSent{0};
    std::atomic<std::int64_t> m_bytesExpectedToSend{0};
    std::atomic<std::int64_t> m_bytesReceived{0};
    std::atomic<std::int64_t> m_bytesExpectedToReceive{-1};
};

using URLSessionTaskPtr = std::shared_ptr<URLSessionTask>;
