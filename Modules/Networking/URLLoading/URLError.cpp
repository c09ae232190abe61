#include "Modules/Networking/URLLoading/URLError.h"

#include <cerrno>

#include <curl/curl.h>

Error URLError::make(int code, std::string message)
{
    Error error = Error::make(kDomain, code, std::move(message));
    error.userInfo[Error::kLocalizedDescriptionKey] = describe(code);
    return error;
}

int URLError::codeForCurlResult(int curlCode, long osErrno)
{
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK:
        return 0;
    case CURLE_OPERATION_TIMEDOUT:
        return timedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return osErrno == ENETUNREACH ? notConnectedToInternet : cannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return (osErrno == ENETUNREACH || osErrno == ENETDOWN) ? notConnectedToInternet : cannotConnectToHost;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_SEND_FAIL_REWIND:
        return networkConnectionLost;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return secureConnectionFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return serverCertificateUntrusted;
    case CURLE_SSL_CERTPROBLEM:
        return clientCertificateRejected;
    case CURLE_ABORTED_BY_CALLBACK:
        return cancelled;
    case CURLE_URL_MALFORMAT:
        return badURL;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return unsupportedURL;
    case CURLE_TOO_MANY_REDIRECTS:
        return httpTooManyRedirects;
    case CURLE_WEIRD_SERVER_REPLY:
        return cannotParseResponse;
    case CURLE_BAD_CONTENT_ENCODING:
        return cannotDecodeContentData;
    case CURLE_FILESIZE_EXCEEDED:
        return dataLengthExceedsMaximum;
    case CURLE_LOGIN_DENIED:
        return userAuthenticationRequired;
    case CURLE_READ_ERROR:
        return fileDoesNotExist;
    case CURLE_WRITE_ERROR:
    case CURLE_OUT_OF_MEMORY:
        return cannotDecodeContentData;
    default:
        return unknown;
    }
}

std::string URLError::describe(int code)
{
    switch (code) {
    case cancelled: return "cancelled";
    case badURL: return "unsupported URL";
    case timedOut: return "The request timed out.";
    case unsupportedURL: return "unsupported URL";
    case cannotFindHost: return "A server with the specified hostname could not be found.";
    case cannotConnectToHost: return "Could not connect to the server.";
    case networkConnectionLost: return "The network connection was lost.";
    case httpTooManyRedirects: return "too many HTTP redirects";
    case notConnectedToInternet: return "The Internet connection appears to be offline.";
    case badServerResponse: return "bad server response";
    case userAuthenticationRequired: return "The operation couldn't be completed. User authentication required.";
    case cannotDecodeContentData: return "cannot decode raw data";
    case cannotParseResponse: return "cannot parse response";
    case fileDoesNotExist: return "The requested URL was not found on this server.";
    case dataLengthExceedsMaximum: return "resource exceeds maximum size";
    case secureConnectionFailed: return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case serverCertificateUntrusted: return "The certificate for this server is invalid.";
    case clientCertificateRejected: return "The server did not accept the certificate.";
    default: return "An unknown error occurred.";
    }
}
