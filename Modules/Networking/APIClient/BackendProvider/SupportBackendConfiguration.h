// How a backend of the support-log service is configured from a drive and a support token: its base
// address and the headers every request to it carries. The backend provider builds the backend from these,
// and so may a test's provider.
#pragma once

#include <string>

#include "Common/Models/Drive.h"
#include "Common/Models/SupportToken.h"
#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"

// Stateless; thread-safe: all functions.
class SupportBackendConfiguration {
public:
    // The token's domain read as a URL, as absolute text ("https://" is assumed when it names no scheme).
    static std::string baseURL(const SupportToken& token);
    // The provider's common headers plus "X-Orvane-Product-Type": "OVD", "X-Orvane-Cust-User": the token's
    // user name, "X-Orvane-Cust-Domain": the drive's domain, "Host": the host of the token's domain and
    // "Authorization" with the token's access token. A missing value is sent as the empty text.
    static HeaderMap headers(const HeaderMap& commonHeaders, const Drive& drive, const SupportToken& token);
};
