// The URL-loading error codes the client keys on (time-out -1001, no Internet -1009, connection lost
// -1005, ...), and the one table that maps libcurl's results onto them.
#pragma once

#include <string>

#include "Platform/Error.h"

class URLError {
public:
    static constexpr const char* kDomain = "URLErrorDomain";

    enum Code : int {
        unknown = -1,
        cancelled = -999,
        badURL = -1000,
        timedOut = -1001,
        unsupportedURL = -1002,
        cannotFindHost = -1003,
        cannotConnectToHost = -1004,
        networkConnectionLost = -1005,
        httpTooManyRedirects = -1007,
        notConnectedToInternet = -1009,
        badServerResponse = -1011,
        userAuthenticationRequired = -1013,
        cannotDecodeContentData = -1015,
        cannotParseResponse = -1017,
        fileDoesNotExist = -1100,
        dataLengthExceedsMaximum = -1103,
        secureConnectionFailed = -1200,
        serverCertificateUntrusted = -1202,
        clientCertificateRejected = -1205,
    };

    // An error of kDomain with the code and a message naming the failure.
    static Error make(int code, std::string message);
    // The URL error code for a libcurl result; osErrno is the socket error curl saw (CURLINFO_OS_ERRNO),
    // which tells an unreachable network (-1009) from a refused connection (-1004).
    static int codeForCurlResult(int curlCode, long osErrno);
    // The usual text of a code ("The request timed out.").
    static std::string describe(int code);
};
