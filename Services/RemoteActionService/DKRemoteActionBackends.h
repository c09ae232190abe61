// The backends the remote actions use for a drive: its domain backend (device-action list, wipe and
// diagnostics confirmations) and its sync backend (log-pull confirmation, cloud configuration).
#pragma once

#include <memory>

#include "Common/Models/Drive.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"

// Thread-safe: all methods.
class DKRemoteActionBackends {
public:
    virtual ~DKRemoteActionBackends() = default;
    // None when the drive has no backend.
    virtual std::shared_ptr<OVBackendService> backendForDrive(const Drive& drive) = 0;
    virtual std::shared_ptr<OVBackendService> syncBackendForDrive(const Drive& drive) = 0;
};
