#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"

#include "Modules/Networking/APIClient/BackendService/CertificateHandler.h"
#include "Common/UserInfo/HttpHeader.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/LoggingBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/ProxyBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/RequestIdentificationBackendMiddleware.h"

BackendPtr BackendFactory::backend(BackendConfigurationPtr configuration,
                                   const std::vector<BackendMiddlewarePtr>& middleware, std::shared_ptr<Logger> logger,
                                   std::filesystem::path additionalTrustedCertificates)
{
    auto certificateHandler = std::make_shared<CertificateHandler>(logger, configuration);
    auto progressHandler = std::make_shared<ProgressHandler>(certificateHandler, logger);
    RequestEncoder encoder;
    auto metadataDelegate = std::make_shared<FakeSessionDelegate>(certificateHandler);
    auto networking = std::make_shared<NetworkingContainer>(metadataDelegate, progressHandler, progressHandler,
                                                            std::move(additionalTrustedCertificates));
    auto downloader =
        std::make_shared<SimpleFileDownloader>(networking, progressHandler, configuration->acceptableStatusCodes());
    auto uploader = std::make_shared<SimpleFileUploader>(networking, progressHandler, configuration->acceptableStatusCodes());
    auto counter = std::make_shared<AverageCounter>(100, "");
    auto backend = std::make_shared<Backend>(configuration, networking, encoder, downloader, uploader, counter);
    for (const auto& element : middleware)
        backend->use(element);
    return backend;
}

BackendPtr BackendFactory::addonBackend(const std::string& baseURL, const std::string& deviceId,
                                        std::shared_ptr<OVProxyProvider> proxyProvider, std::shared_ptr<Logger> logger)
{
    HeaderMap headers{{"User-Agent", HttpHeader().httpHeaderWithDSSupport(false)},
                      {"X-Orvane-Action-Source", "OVD"},
                      {"Orvane-Client-Id", deviceId}};
    auto configuration = std::make_shared<BackendConfiguration>(baseURL, headers, BackendType::cloud);
    std::vector<BackendMiddlewarePtr> middleware{
        std::make_shared<LoggingBackendMiddleware>(logger, std::set<std::string>{"Authorization"}),
        std::make_shared<ProxyBackendMiddleware>(std::move(proxyProvider)),
        std::make_shared<RequestIdentificationBackendMiddleware>()};
    return backend(configuration, middleware, logger);
}
