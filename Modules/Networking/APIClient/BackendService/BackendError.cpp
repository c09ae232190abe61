#include "Modules/Networking/APIClient/BackendService/BackendError.h"

std::string RequestError::description() const
{
    if (kind == Kind::emptyUpload)
        return "Request failed because there is nothing to upload";
    return "Failed encoding request " + requestDescription;
}

ResponseError ResponseError::malformedJSON(Error underlying)
{
    ResponseError error;
    error.kind = Kind::malformedJSON;
    error.underlying = std::move(underlying);
    return error;
}

ResponseError ResponseError::unsupportedJSONFormat(nlohmann::json value)
{
    ResponseError error;
    error.kind = Kind::unsupportedJSONFormat;
    error.value = std::move(value);
    return error;
}

ResponseError ResponseError::unacceptableStatusCode(HttpStatusCode code)
{
    ResponseError error;
    error.kind = Kind::unacceptableStatusCode;
    error.statusCode = code;
    return error;
}

std::string ResponseError::description() const
{
    switch (kind) {
    case Kind::malformedJSON:
        return "Parsing JSON failed: " + (underlying ? underlying->localizedDescription() : std::string());
    case Kind::unsupportedJSONFormat:
        return "JSON format \"" + value.dump() + "\" is not supported";
    case Kind::unacceptableStatusCode:
        return "Server responded with unacceptable status code: " + caseName(statusCode);
    }
    return {};
}

int ResponseError::code() const
{
    switch (kind) {
    case Kind::malformedJSON:
        return underlying ? underlying->code : -1;
    case Kind::unacceptableStatusCode:
        return rawValue(statusCode);
    case Kind::unsupportedJSONFormat:
        return -1;
    }
    return -1;
}

Error ResponseError::asError() const
{
    Error error = Error::make("ResponseError", code(), description());
    error.userInfo[Error::kLocalizedDescriptionKey] = description();
    return error;
}

BackendError BackendError::response(ResponseError error)
{
    BackendError result;
    result.m_kind = Kind::responseError;
    result.m_response = std::move(error);
    return result;
}

BackendError BackendError::request(RequestError error)
{
    BackendError result;
    result.m_kind = Kind::requestError;
    result.m_request = std::move(error);
    return result;
}

BackendError BackendError::session(std::optional<Error> error)
{
    BackendError result;
    result.m_kind = Kind::sessionError;
    result.m_cause = std::move(error);
    return result;
}

BackendError BackendError::unknown(Error error)
{
    BackendError result;
    result.m_kind = Kind::unknownError;
    result.m_cause = std::move(error);
    return result;
}

std::string BackendError::description() const
{
    switch (m_kind) {
    case Kind::responseError:
        return m_response->description();
    case Kind::requestError:
        return m_request->description();
    case Kind::sessionError:
        return m_cause ? "Establishing session failed: " + m_cause->localizedDescription()
                       : "Establishing session failed due to unknown error";
    case Kind::unknownError:
        return "Unknown error occured " + (m_cause ? m_cause->localizedDescription() : std::string());
    }
    return {};
}

int BackendError::code() const
{
    switch (m_kind) {
    case Kind::requestError:
        return -1;
    case Kind::sessionError:
        return m_cause ? m_cause->code : -1;
    case Kind::unknownError:
        return -1;
    case Kind::responseError:
        return m_response->code();
    }
    return -1;
}

Error BackendError::toError() const
{
    nlohmann::json userInfo = nlohmann::json::object();
    userInfo[Error::kLocalizedDescriptionKey] = description();
    if (m_cause)
        userInfo["underlyingError"] = m_cause->toJson();
    return Error::make(OVBackendError::domain, code(), description(), std::move(userInfo));
}

bool OVBackendError::shouldLogWarning(const Error& error)
{
    if (error.domain != domain)
        return false;
    return error.code == timedOut || error.code == notConnectedToInternet || error.code == 429 || error.code == 404 ||
           error.code == cannotConnectToHost;
}
