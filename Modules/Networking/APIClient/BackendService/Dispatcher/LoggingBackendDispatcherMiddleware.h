// Writes one debug line per request the dispatcher performs: "Performing request" with its endpoint,
// method and the chosen backend's identifier. Nothing else of the request (headers, body, query, token).
#pragma once

#include <memory>

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/BackendDispatcherMiddleware.h"

// Thread-safe: holds only the logger.
class LoggingBackendDispatcherMiddleware final : public BackendDispatcherMiddleware {
public:
    // logger: the daemon gives the logger of "backends-dispatcher.log"; null logs nothing.
    explicit LoggingBackendDispatcherMiddleware(std::shared_ptr<Logger> logger) : m_logger(std::move(logger)) {}

    void willPerformRequest(OVRequest& request, ConfiguredBackendService& backend) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
};
