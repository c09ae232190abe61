// What the application's services depend on to reach the cloud for a drive: its backend, and a backend
// for the support-log service made from a support token.
#pragma once

#include "Common/Models/Drive.h"
#include "Modules/Networking/Internal/APIClient/BackendProvider/SupportToken.h"
#include "Modules/Networking/Internal/APIClient/BackendService/Backend.h"

// Thread-safe: all methods.
class OVBackendProvider {
public:
    virtual ~OVBackendProvider() = default;
    // The drive's backend for its domain, built with the drive's current token; the same object until
    // the drive is saved again.
    virtual BackendPtr backendForDrive(const Drive& drive) = 0;
    // A new backend for the support-log service at the token's domain, authorized with the token.
    virtual BackendPtr supportBackendForDrive(const Drive& drive, const SupportToken& token) = 0;
};
