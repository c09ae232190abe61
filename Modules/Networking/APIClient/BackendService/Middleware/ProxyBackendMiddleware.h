// Before every attempt: hands the current proxy to the backend and sets "Proxy-Authorization" from its
// credentials, or removes a value an earlier attempt set when the proxy has none now.
#pragma once

#include <memory>

#include "Modules/Networking/APIClient/BackendService/Middleware/BackendMiddleware.h"
#include "Modules/Networking/APIClient/Helpers/NetworkingProxy.h"

// Thread-safe: holds only its provider, which must be thread-safe.
class ProxyBackendMiddleware final : public BackendMiddleware {
public:
    explicit ProxyBackendMiddleware(std::shared_ptr<OVProxyProvider> proxyProvider);
    void willPerformRequest(OVRequest& request, ConfiguredBackendService& backend) override;

private:
    const std::shared_ptr<OVProxyProvider> m_proxyProvider;
};
