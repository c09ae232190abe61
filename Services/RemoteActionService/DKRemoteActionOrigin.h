// Which backends a device action may travel through: only the drive's own cloud service, over https to
// its domain or to its sync host, plain http only to a loopback address. Never an appliance, never a
// host that a reply or a setting could point elsewhere.
#pragma once

#include <string>

#include "Common/Models/Drive.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"
#include "Platform/Error.h"

// Stateless.
class DKRemoteActionOrigin {
public:
    static constexpr const char* kErrorDomain = "com.orvane.remote.action.origin";

    // Success when the backend's base URL is the drive's domain backend or sync backend as the backend
    // provider builds them; else an error naming the refused URL. A backend without configuration is
    // refused.
    [[nodiscard]] static Status checkBackend(const Drive& drive, const OVBackendService& backend);
    [[nodiscard]] static Status checkBaseURL(const Drive& drive, const std::string& baseURL);
    // The host part of a domain text ("127.0.0.1:8443" -> "127.0.0.1", "[::1]:80" -> "::1").
    static std::string hostOf(const std::string& domain);
    static bool isIPLiteral(const std::string& host);
    static bool isLoopback(const std::string& host);
    // The drive's sync backend base URL: "https://sync-<actual domain, else domain>/v5", or for an
    // address "https://<address>/v5" (an address cannot take a "sync-" label).
    static std::string syncBaseURL(const Drive& drive);
};
