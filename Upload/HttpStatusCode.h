// The engine's list of known HTTP status codes. Users decide by a case's position in the declaration
// order: ok through IMUsed is success, internalServerError to the end is a server error.
#pragma once

#include <cstddef>
#include <optional>

namespace upload {

enum class HttpStatusCode : int {
    undefined = -1, continue_ = 100, switchingProtocols = 101, processing = 102, ok = 200, created = 201,
    accepted = 202, nonAuthoritativeInformation = 203, noContent = 204, resetContent = 205, partialContent = 206,
    multiStatus = 207, alreadyReported = 208, IMUsed = 226, multipleChoices = 300, movedPermanently = 301,
    found = 302, seeOther = 303, notModified = 304, useProxy = 305, switchProxy = 306, temporaryRedirect = 307,
    permanentRedirect = 308, badRequest = 400, unauthorised = 401, paymentRequired = 402, forbidden = 403,
    notFound = 404, methodNotAllowed = 405, notAcceptable = 406, proxyAuthenticationRequired = 407,
    requestTimeout = 408, conflict = 409, gone = 410, lengthRequired = 411, preconditionFailed = 412,
    requestEntityTooLarge = 413, requestURITooLong = 414, unsupportedMediaType = 415,
    requestedRangeNotSatisfiable = 416, expectationFailed = 417, IamATeapot = 418, authenticationTimeout = 419,
    methodFailureSpringFramework = 420, misdirectedRequest = 421, unprocessableEntity = 422, locked = 423,
    failedDependency = 424, unorderedCollection = 425, upgradeRequired = 426, preconditionRequired = 428,
    tooManyRequests = 429, requestHeaderFieldsTooLarge = 431, noResponseNginx = 444, retryWithMicrosoft = 449,
    blockedByWindowsParentalControls = 450, unavailableForLegalReasons = 451, requestHeaderTooLargeNginx = 494,
    certErrorNginx = 495, noCertNginx = 496, HTTPToHTTPSNginx = 497, clientClosedRequestNginx = 499,
    internalServerError = 500, notImplemented = 501, badGateway = 502, serviceUnavailable = 503,
    gatewayTimeout = 504, HTTPVersionNotSupported = 505, variantAlsoNegotiates = 506, insufficientStorage = 507,
    loopDetected = 508, bandwidthLimitExceeded = 509, notExtended = 510, networkAuthenticationRequired = 511,
    connectionTimedOut = 522, networkReadTimeoutErrorUnknown = 598, networkConnectTimeoutErrorUnknown = 599,
};

// The case of a known code, or none.
std::optional<HttpStatusCode> httpStatusCode(int rawValue);
// Position in the declaration order (undefined is 0, ok is 4, the last case 76).
std::size_t position(HttpStatusCode code);
std::size_t httpStatusCodeCount();
bool isSuccess(HttpStatusCode code);
bool isServerError(HttpStatusCode code);
// Convenience for raw codes: false for a code that is not a case.
bool isSuccessStatus(int rawValue);
bool isServerErrorStatus(int rawValue);

}  // namespace upload
