// Assembles complete backends: certificate handler, session delegates, session container, uploader,
// downloader and latency counter, then the middleware in list order.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendService/Backend.h"

// Thread-safe: keeps nothing; every call returns a new backend.
class BackendFactory {
public:
    // additionalTrustedCertificates: a PEM file trusted besides the system's (tests of TLS); empty: none.
    static BackendPtr backend(BackendConfigurationPtr configuration, const std::vector<BackendMiddlewarePtr>& middleware,
                              std::shared_ptr<Logger> logger, std::filesystem::path additionalTrustedCertificates = {});
    // The add-on backend: product headers and the device id, no authorization middleware.
    static BackendPtr addonBackend(const std::string& baseURL, const std::string& deviceId,
                                   std::shared_ptr<OVProxyProvider> proxyProvider, std::shared_ptr<Logger> logger);
};
