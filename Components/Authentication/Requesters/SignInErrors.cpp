// Mapping of backend failures into the sign-in error enumerations.
#include "Components/Authentication/Requesters/SignInErrors.h"

#include "Modules/Networking/URLLoading/URLError.h"

Error unknownCause(const BackendError& error)
{
    if (error.kind() == BackendError::Kind::unknownError && error.cause())
        return *error.cause();
    return error.toError();
}

bool isUnacceptableStatus(const std::optional<ResponseError>& response, int status)
{
    return response && response->kind == ResponseError::Kind::unacceptableStatusCode &&
           static_cast<int>(response->statusCode) == status;
}

namespace {

// The three requesters map a backend failure the same way: connection, response, or an unknown cause.
template <typename SignInError>
SignInError fromBackendError(const BackendError& error)
{
    switch (error.kind()) {
    case BackendError::Kind::sessionError:
        return {.kind = SignInError::Kind::connection, .error = error.cause()};
    case BackendError::Kind::responseError:
        return {.kind = SignInError::Kind::response, .response = error.responseError()};
    default:
        return {.kind = SignInError::Kind::unknown, .error = unknownCause(error)};
    }
}

}  // namespace

AuthorizationError AuthorizationError::fromBackend(const BackendError& error)
{
    return fromBackendError<AuthorizationError>(error);
}

TokenError TokenError::fromBackend(const BackendError& error)
{
    return fromBackendError<TokenError>(error);
}

DomainsError DomainsError::fromBackend(const BackendError& error)
{
    return fromBackendError<DomainsError>(error);
}

DataCheckError DataCheckError::fromBackend(const BackendError& error, bool tellInsecure)
{
    switch (error.kind()) {
    case BackendError::Kind::sessionError: {
        const auto& cause = error.cause();
        if (cause && cause->domain == URLError::kDomain && cause->code == URLError::cannotFindHost)
            return {.kind = Kind::invalidHost};
        if (tellInsecure && cause && cause->domain == URLError::kDomain && cause->code == URLError::secureConnectionFailed)
            return {.kind = Kind::insecureHost};
        return {.kind = Kind::connection, .error = cause};
    }
    case BackendError::Kind::responseError:
        return {.kind = Kind::response, .response = error.responseError()};
    default:
        return {.kind = Kind::unknown, .error = unknownCause(error)};
    }
}
