// The health-check ping of a backend: HEAD "/downloads/test/ov-client-check.txt", never cached, on a
// connection of its own.
#pragma once

#include <chrono>

#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"

class VortiqPingRequest final : public BaseRequest {
public:
    static constexpr const char* kEndpoint = "/downloads/test/ov-client-check.txt";

    explicit VortiqPingRequest(std::chrono::duration<double> timeout);
};

using OVVortiqPingRequest = VortiqPingRequest;
