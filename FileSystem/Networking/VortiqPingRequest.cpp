/*
 * Describes a bodiless HEAD request whose only variable part is the caller's timeout.
 */
#include "FileSystem/Networking/VortiqPingRequest.h"

// HEAD brings back the status and headers without the file. The cache headers ask caches on the
// way not to answer in the backend's place, and "Connection: close" keeps the connection from
// being reused.
VortiqPingRequest::VortiqPingRequest(std::chrono::duration<double> timeout)
    : BaseRequest("VortiqPingRequest",
                  Fields{.endpoint = kEndpoint,
                         .parameters = std::nullopt,
                         .headers = {},
                         .encoding = ParameterEncoding::url,
                         .method = HTTPMethod::head,
                         .timeout = timeout,
                         .vortiqSupported = true,
                         .excludedStatusCodes = {},
                         .additionalHeaders = HeaderMap{{"Connection", "close"},
                                                        {"Cache-Control", "no-cache, no-store, must-revalidate"},
                                                        {"Pragma", "no-cache"}},
                         .encodedEndpoint = std::nullopt})
{
}
