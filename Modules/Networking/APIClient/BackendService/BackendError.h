// The failures of every backend call: the request could not be built, the transport failed, the answer
// was unacceptable or unparsable, or something else. Each has a description and a platform error form
// with the domain "BackendError" and a numeric code.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Modules/Networking/APIClient/BackendService/HttpStatusCode.h"
#include "Platform/Error.h"

struct RequestError {
    enum class Kind { malformedRequest, emptyUpload };
    Kind kind = Kind::malformedRequest;
    std::string requestDescription;  // malformedRequest: the text form of the request

    std::string description() const;
};

struct ResponseError {
    enum class Kind { malformedJSON, unsupportedJSONFormat, unacceptableStatusCode };
    Kind kind = Kind::unacceptableStatusCode;
    std::optional<Error> underlying;  // malformedJSON: the reader's error or the unsupported-format error
    nlohmann::json value;             // unsupportedJSONFormat: the parsed value
    HttpStatusCode statusCode = HttpStatusCode::undefined;  // unacceptableStatusCode

    static ResponseError malformedJSON(Error underlying);
    static ResponseError unsupportedJSONFormat(nlohmann::json value);
    static ResponseError unacceptableStatusCode(HttpStatusCode code);
    std::string description() const;
    int code() const;
    // The platform error form of this error on its own (domain "ResponseError").
    Error asError() const;
};

class BackendError {
public:
    enum class Kind { responseError, requestError, sessionError, unknownError };

    static BackendError response(ResponseError error);
    static BackendError request(RequestError error);
    static BackendError session(std::optional<Error> error);
    static BackendError unknown(Error error);

    Kind kind() const { return m_kind; }
    const std::optional<ResponseError>& responseError() const { return m_response; }
    const std::optional<RequestError>& requestError() const { return m_request; }
    // sessionError: the transport error (absent when the session gave neither data nor an error);
    // unknownError: the error.
    const std::optional<Error>& cause() const { return m_cause; }

    std::string description() const;
    int code() const;
    // Domain "BackendError", the code above, the description as localized description.
    Error toError() const;

private:
    Kind m_kind = Kind::unknownError;
    std::optional<ResponseError> m_response;
    std::optional<RequestError> m_request;
    std::optional<Error> m_cause;
};

// Constants and the warning rule for code that sees backend failures as platform errors.
class OVBackendError {
public:
    static constexpr const char* domain = "BackendError";
    static constexpr int timedOut = -1001;
    static constexpr int notConnectedToInternet = -1009;
    static constexpr int cannotConnectToHost = -1004;

    // True for expected conditions of a network client (time-out, no network, 429, 404, unreachable
    // host), which callers log as warnings rather than errors.
    static bool shouldLogWarning(const Error& error);
};
