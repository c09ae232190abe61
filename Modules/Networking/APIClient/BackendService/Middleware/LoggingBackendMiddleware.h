// Writes every attempt and outcome to the networking log: the request with its parameters and headers
// (secrets masked, "Authorization", "Proxy-Authorization", "Cookie" and banned headers left out), its
// failures, successes, parse results and retries.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/BackendMiddleware.h"

// Thread-safe: the logger is.
class LoggingBackendMiddleware final : public BackendMiddleware {
public:
    explicit LoggingBackendMiddleware(std::shared_ptr<Logger> logger);  // banned {"Authorization"}
    LoggingBackendMiddleware(std::shared_ptr<Logger> logger, std::set<std::string> bannedHeaders);

    void willPerformRequest(OVRequest& request, ConfiguredBackendService& backend) override;
    void didPerformRequest(OVRequest& request, const BackendError* error, const URLResponse* response) override;
    void didParseResponse(OVRequest& request, const BackendError* error) override;
    void didPerformRetry(OVRequest& request, const Error* error, const URLResponse* response) override;

private:
    bool isBanned(const std::string& header) const;

    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
    const std::set<std::string> m_bannedHeaders;
};
