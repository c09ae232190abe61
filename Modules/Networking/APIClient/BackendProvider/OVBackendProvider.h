// Where the support-log code gets its backends: a drive's ordinary backend for the support-token request,
// and a backend of the support-log service built from a drive and its support token.
#pragma once

#include <memory>

#include "Common/Models/Drive.h"
#include "Common/Models/SupportToken.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"

// Implemented by the application's backend provider. Thread-safe: all methods.
class OVBackendProvider {
public:
    virtual ~OVBackendProvider() = default;
    // The drive's backend (cached per drive by the provider).
    virtual std::shared_ptr<OVBackendService> backendForDrive(const Drive& drive) = 0;
    // A new backend of the support-log service: base address the token's domain, authorized with the
    // token's access token, without token refresh (see SupportBackendConfiguration).
    virtual std::shared_ptr<OVBackendService> supportBackendForDrive(const Drive& drive, const SupportToken& token) = 0;
};
