// The cloud request that asks for a support token for one device, performed through the drive's
// ordinary backend.
#pragma once

#include <string>

#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"

class SupportTokenRequest final : public BaseRequest {
public:
    static constexpr const char* kEndpoint = "/rest/public/1.0/authservice/SupportTokenForLogUpload/";

    // GET kEndpoint followed directly by the device id (sent as one path segment).
    explicit SupportTokenRequest(const std::string& deviceId);
};

using OVGetSupportTokenRequest = SupportTokenRequest;
