// The single health check of one backend (a HEAD ping, judged by status and the appliance's
// "X-Vortiq-Mode") and the read of a backend's measured response time. Appliances whose version is not
// supported are never contacted.
#pragma once

#include <functional>
#include <memory>

#include "FileSystem/Networking/ConnectivityConfiguration.h"
#include "FileSystem/Networking/ServiceStatus.h"
#include "FileSystem/Networking/VortiqVersionValidator.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"
#include "Platform/Dispatch/DispatchQueue.h"

class Logger;

// Thread-safe: all methods (holds only what it was given).
class ConnectionsHelper {
public:
    using Backend = std::shared_ptr<ConfiguredBackendService>;

    // `configuration`: its connection time-out is every ping's (not null); `logger` may be null.
    ConnectionsHelper(std::shared_ptr<ConnectivityConfiguration> configuration, VortiqVersionValidator validator,
                      std::shared_ptr<Logger> logger);

    // Checks one backend; the completion runs once, asynchronously on `queue`. Returns the ping's task, or
    // none when nothing was sent (an unsupported appliance).
    URLSessionTaskPtr checkHealth(const Backend& backend, const DispatchQueuePtr& queue,
                                  std::function<void(ServiceStatus status)> completion) const;
    // The backend's meta-request average (milliseconds, 0 without samples), passed on synchronously.
    void averageResponseTime(const Backend& backend, const std::function<void(double average)>& completion) const;

    const std::shared_ptr<ConnectivityConfiguration>& configuration() const { return m_configuration; }

    // The status of a ping's answer (success) and of a failure (error code and the answer, when any).
    static ServiceStatus statusOfAnswer(const URLResponse* response);
    static ServiceStatus statusOfFailure(int errorCode, const URLResponse* response);

private:
    // Set once in the constructor.
    const std::shared_ptr<ConnectivityConfiguration> m_configuration;
    const VortiqVersionValidator m_validator;
    const std::shared_ptr<Logger> m_logger;
};
