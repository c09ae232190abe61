// The events a URL session reports to its delegate: trust challenges of TLS connections, body bytes
// sent, response bytes received and task completion. Sessions never follow redirects: a 3xx answer
// completes its task like any other status.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Modules/Networking/URLLoading/URLRequest.h"
#include "Platform/Error.h"

class URLSessionTask;

enum class ChallengeDisposition { useCredential, performDefaultHandling, cancelAuthenticationChallenge };

// The server-trust challenge of a TLS connection about to be made for a task.
struct AuthenticationChallenge {
    std::string host;  // the host of the task's URL (a name or an address)
    int port = 443;
};

// The answer "trust this server when its certificate is valid for trustedHostName": the session then
// connects to the URL's address but checks the certificate (and sends SNI) for that name. `evaluated`
// (optional) learns the result of the check once the connection was made or refused.
struct URLCredential {
    std::string trustedHostName;
    std::function<void(bool trusted)> evaluated;
};

// Called on the session's own thread, one event at a time per session.
class URLSessionDelegate {
public:
    using ChallengeCompletion = std::function<void(ChallengeDisposition, std::optional<URLCredential>)>;

    virtual ~URLSessionDelegate() = default;

    // Must call completion before returning. Default: perform the default handling (the certificate
    // chain and the URL's own host are checked).
    virtual void didReceiveChallenge(URLSessionTask& task, const AuthenticationChallenge& challenge,
                                     const ChallengeCompletion& completion)
    {
        completion(ChallengeDisposition::performDefaultHandling, std::nullopt);
    }
    virtual void didSendBodyData(URLSessionTask& task, std::int64_t bytesSent, std::int64_t totalBytesSent,
                                 std::int64_t totalBytesExpectedToSend)
    {
    }
    // Only for tasks created without a completion handler. The piece is the delegate's to keep (moved in,
    // never copied on the engine's thread).
    virtual void didReceiveData(URLSessionTask& task, Bytes data) {}
    virtual void didCompleteWithError(URLSessionTask& task, const std::optional<Error>& error) {}
};
