#include "Modules/Networking/APIClient/BackendService/HttpStatusCode.h"

namespace {
struct Entry {
    HttpStatusCode code;
    const char* name;
};
constexpr Entry kEntries[] = {
    {HttpStatusCode::undefined, "undefined"},
    {HttpStatusCode::continue_, "continue"},
    {HttpStatusCode::switchingProtocols, "switchingProtocols"},
    {HttpStatusCode::processing, "processing"},
    {HttpStatusCode::ok, "ok"},
    {HttpStatusCode::created, "created"},
    {HttpStatusCode::accepted, "accepted"},
    {HttpStatusCode::nonAuthoritativeInformation, "nonAuthoritativeInformation"},
    {HttpStatusCode::noContent, "noContent"},
    {HttpStatusCode::resetContent, "resetContent"},
    {HttpStatusCode::partialContent, "partialContent"},
    {HttpStatusCode::multiStatus, "multiStatus"},
    {HttpStatusCode::alreadyReported, "alreadyReported"},
    {HttpStatusCode::IMUsed, "IMUsed"},
    {HttpStatusCode::multipleChoices, "multipleChoices"},
    {HttpStatusCode::movedPermanently, "movedPermanently"},
    {HttpStatusCode::found, "found"},
    {HttpStatusCode::seeOther, "seeOther"},
    {HttpStatusCode::notModified, "notModified"},
    {HttpStatusCode::useProxy, "useProxy"},
    {HttpStatusCode::switchProxy, "switchProxy"},
    {HttpStatusCode::temporaryRedirect, "temporaryRedirect"},
    {HttpStatusCode::permanentRedirect, "permanentRedirect"},
    {HttpStatusCode::badRequest, "badRequest"},
    {HttpStatusCode::unauthorised, "unauthorised"},
    {HttpStatusCode::paymentRequired, "paymentRequired"},
    {HttpStatusCode::forbidden, "forbidden"},
    {HttpStatusCode::notFound, "notFound"},
    {HttpStatusCode::methodNotAllowed, "methodNotAllowed"},
    {HttpStatusCode::notAcceptable, "notAcceptable"},
    {HttpStatusCode::proxyAuthenticationRequired, "proxyAuthenticationRequired"},
    {HttpStatusCode::requestTimeout, "requestTimeout"},
    {HttpStatusCode::conflict, "conflict"},
    {HttpStatusCode::gone, "gone"},
    {HttpStatusCode::lengthRequired, "lengthRequired"},
    {HttpStatusCode::preconditionFailed, "preconditionFailed"},
    {HttpStatusCode::requestEntityTooLarge, "requestEntityTooLarge"},
    {HttpStatusCode::requestURITooLong, "requestURITooLong"},
    {HttpStatusCode::unsupportedMediaType, "unsupportedMediaType"},
    {HttpStatusCode::requestedRangeNotSatisfiable, "requestedRangeNotSatisfiable"},
    {HttpStatusCode::expectationFailed, "expectationFailed"},
    {HttpStatusCode::IamATeapot, "IamATeapot"},
    {HttpStatusCode::authenticationTimeout, "authenticationTimeout"},
    {HttpStatusCode::methodFailureSpringFramework, "methodFailureSpringFramework"},
    {HttpStatusCode::misdirectedRequest, "misdirectedRequest"},
    {HttpStatusCode::unprocessableEntity, "unprocessableEntity"},
    {HttpStatusCode::locked, "locked"},
    {HttpStatusCode::failedDependency, "failedDependency"},
    {HttpStatusCode::unorderedCollection, "unorderedCollection"},
    {HttpStatusCode::upgradeRequired, "upgradeRequired"},
    {HttpStatusCode::preconditionRequired, "preconditionRequired"},
    {HttpStatusCode::tooManyRequests, "tooManyRequests"},
    {HttpStatusCode::requestHeaderFieldsTooLarge, "requestHeaderFieldsTooLarge"},
    {HttpStatusCode::noResponseNginx, "noResponseNginx"},
    {HttpStatusCode::retryWithMicrosoft, "retryWithMicrosoft"},
    {HttpStatusCode::blockedByWindowsParentalControls, "blockedByWindowsParentalControls"},
    {HttpStatusCode::unavailableForLegalReasons, "unavailableForLegalReasons"},
    {HttpStatusCode::requestHeaderTooLargeNginx, "requestHeaderTooLargeNginx"},
    {HttpStatusCode::certErrorNginx, "certErrorNginx"},
    {HttpStatusCode::noCertNginx, "noCertNginx"},
    {HttpStatusCode::HTTPToHTTPSNginx, "HTTPToHTTPSNginx"},
    {HttpStatusCode::clientClosedRequestNginx, "clientClosedRequestNginx"},
    {HttpStatusCode::internalServerError, "internalServerError"},
    {HttpStatusCode::notImplemented, "notImplemented"},
    {HttpStatusCode::badGateway, "badGateway"},
    {HttpStatusCode::serviceUnavailable, "serviceUnavailable"},
    {HttpStatusCode::gatewayTimeout, "gatewayTimeout"},
    {HttpStatusCode::HTTPVersionNotSupported, "HTTPVersionNotSupported"},
    {HttpStatusCode::variantAlsoNegotiates, "variantAlsoNegotiates"},
    {HttpStatusCode::insufficientStorage, "insufficientStorage"},
    {HttpStatusCode::loopDetected, "loopDetected"},
    {HttpStatusCode::bandwidthLimitExceeded, "bandwidthLimitExceeded"},
    {HttpStatusCode::notExtended, "notExtended"},
    {HttpStatusCode::networkAuthenticationRequired, "networkAuthenticationRequired"},
    {HttpStatusCode::connectionTimedOut, "connectionTimedOut"},
    {HttpStatusCode::networkReadTimeoutErrorUnknown, "networkReadTimeoutErrorUnknown"},
    {HttpStatusCode::networkConnectTimeoutErrorUnknown, "networkConnectTimeoutErrorUnknown"},
};
}

std::optional<HttpStatusCode> httpStatusCodeFromRawValue(int raw)
{
    for (const auto& entry : kEntries)
        if (static_cast<int>(entry.code) == raw)
            return entry.code;
    return std::nullopt;
}

HttpStatusCode httpStatusCodeOrUndefined(int raw)
{
    return httpStatusCodeFromRawValue(raw).value_or(HttpStatusCode::undefined);
}

std::string caseName(HttpStatusCode code)
{
    for (const auto& entry : kEntries)
        if (entry.code == code)
            return entry.name;
    return "undefined";
}
