// The cloud's list of the appliances that serve this machine: GET "/rest/public/1.0/desktopAppDiscovery"
// with the machine's addresses in "X-Orvane-Client-IP". The answer is a JSON array of devices.
#pragma once

#include <string>
#include <vector>

#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"

class VortiqDiscoveryRequest final : public BaseRequest {
public:
    explicit VortiqDiscoveryRequest(const std::vector<std::string>& clientIPs);

    // {"payload": [device JSON, ...]}; a body that is not an array of devices is malformedJSON.
    std::expected<nlohmann::json, ResponseError> parse(const Bytes& data) const override;
};

using OVVortiqDiscoveryRequest = VortiqDiscoveryRequest;
