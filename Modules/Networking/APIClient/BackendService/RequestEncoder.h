// Turns a request object into a URL request for a base URL: the escaped URL, the parameters placed by
// the request's encoding, the authorization headers overridden by the request's own, the time-out and
// the method. Stateless.
#pragma once

#include <optional>
#include <string>

#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"

// Thread-safe: stateless.
class RequestEncoder {
public:
    // None when the URL or the parameters cannot be encoded, or when credentials (an "Authorization" or
    // "Cookie" header, or a secret-bearing parameter) would travel over plain HTTP to a host that is not
    // a loopback address.
    std::optional<URLRequest> encode(const OVRequest& request, const std::string& baseURL,
                                     const std::optional<HeaderMap>& authHeaders, bool includeAdditionalHeaders) const;

    // The base URL text escaped with the URL-query character set ("%" becomes %25).
    static std::string escapedBaseURL(const std::string& baseURL);
    // Whether the URL is http:// to a host other than localhost, 127.0.0.0/8 or ::1.
    static bool isPlainHTTPToRemoteHost(const std::string& url);
};
