// The daemon's way to the service: one backend for the drive's domain with the standard middleware chain
// (request identification, networking log without the "Authorization" header, the authorization from the
// current user's token read anew for every attempt, proxy), behind the backend dispatcher that every
// component sends its requests through. Until appliance routing chooses among services, the dispatcher
// sends everything to the cloud.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Modules/Networking/APIClient/BackendService/Backend.h"

class BackendDispatcher;

class DaemonNetworking {
public:
    // The base URL of the drive's domain: "https://<domain>" for a bare host (with its port); a URL with
    // "https://" as it is; "http://" only for a loopback host (127.0.0.0/8, ::1, localhost), so the token
    // never travels in the clear to another machine. None for any other scheme or an empty domain.
    static std::optional<std::string> baseURLForDomain(const std::string& domainURL);

    // The headers of the service's requests: "User-Agent", "X-Orvane-Action-Source" = "OVD" and
    // "Orvane-Client-Id" = the drive's device id ("" when it has none).
    static HeaderMap requestHeaders(const std::string& deviceId);
    // The cloud backend of the drive's domain with the standard middleware; none when the domain gives no
    // base URL.
    static BackendPtr cloudBackendForDomain(const std::string& domainURL, const std::string& deviceId = {});
    // An appliance's backend with the same middleware as the cloud's (its token included).
    static BackendPtr applianceBackend(BackendConfigurationPtr configuration);
    // The backend dispatcher that sends every request to that backend.
    static std::shared_ptr<BackendDispatcher> backendDispatcherForBackend(BackendPtr cloudBackend);
    // The backend dispatcher for the drive's domain; none when the domain gives no base URL.
    static std::shared_ptr<BackendDispatcher> backendDispatcherForDomain(const std::string& domainURL);
};
