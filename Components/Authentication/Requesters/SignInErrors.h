// The error enumerations of the sign-in requesters. They carry no texts of their own: the step handlers
// word them. A backend session error becomes `connection`, an unusable reply `response`, anything else
// `unknown`.
#pragma once

#include <optional>
#include <string>

#include "Modules/Networking/APIClient/BackendService/BackendError.h"
#include "Platform/Error.h"

struct AuthorizationError {
    enum class Kind { accountLocked, denied, unknown, connection, response, invalidPassword, serviceAccount };
    Kind kind = Kind::unknown;
    std::string text;                      // accountLocked: the minutes; denied: the message
    std::optional<Error> error;            // unknown, connection (optional)
    std::optional<ResponseError> response; // response

    static AuthorizationError fromBackend(const BackendError& error);
};

struct TokenError {
    enum class Kind { denied, unknown, connection, response, parsing, tfaRequired };
    Kind kind = Kind::unknown;
    std::string text;                      // denied: the message
    std::optional<Error> error;            // unknown, parsing, connection (optional)
    std::optional<ResponseError> response; // response

    static TokenError fromBackend(const BackendError& error);
};

struct DomainsError {
    enum class Kind { parsing, unknown, response, connection };
    Kind kind = Kind::unknown;
    std::optional<Error> error;
    std::optional<ResponseError> response;

    static DomainsError fromBackend(const BackendError& error);
};

struct DataCheckError {
    enum class Kind { unknown, response, parsing, connection, invalidHost, insecureHost };
    Kind kind = Kind::unknown;
    std::optional<Error> error;
    std::optional<ResponseError> response;

    // host not found -> invalidHost; a failed secure connection -> insecureHost when `tellInsecure`,
    // else connection.
    static DataCheckError fromBackend(const BackendError& error, bool tellInsecure);
};

// The error a failure that is not a session or response error carries: the unknown error itself, or the
// platform form of the backend error.
Error unknownCause(const BackendError& error);
// True for a response error that is an unacceptable status of the given code.
bool isUnacceptableStatus(const std::optional<ResponseError>& response, int status);
