#include "Modules/Networking/APIClient/BackendService/Dispatcher/LoggingBackendDispatcherMiddleware.h"

void LoggingBackendDispatcherMiddleware::willPerformRequest(OVRequest& request, ConfiguredBackendService& backend)
{
    if (!m_logger)
        return;
    m_logger->debug("Performing request", {{"endpoint", request.endpoint()},
                                           {"method", methodText(request.method())},
                                           {"backend", backend.identifier()}});
}
