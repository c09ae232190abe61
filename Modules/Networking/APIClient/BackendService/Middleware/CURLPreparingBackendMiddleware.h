// When the launch preference "enableCURLLogs" is on (and the build allows it), writes every attempt as a
// curl command line to the cURL log, without credential headers and without bodies carrying secrets.
#pragma once

#include <memory>
#include <string>

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/BackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/LaunchContextProtocol.h"

// Thread-safe: reads the launch context on every request.
class CURLPreparingBackendMiddleware final : public BackendMiddleware {
public:
    CURLPreparingBackendMiddleware(std::shared_ptr<Logger> logger, std::shared_ptr<LaunchContextProtocol> launchContext);
    void willPerformRequest(OVRequest& request, ConfiguredBackendService& backend) override;

    // The command text of a URL request; carriesSecret drops the body.
    static std::string commandText(const URLRequest& urlRequest, bool carriesSecret);

private:
    const std::shared_ptr<Logger> m_logger;
    const std::shared_ptr<LaunchContextProtocol> m_launchContext;
};
