// One backend per base URL: turns request objects into URL-session tasks, runs them through the ordered
// middleware chain, judges the answers, retries retry-capable metadata requests, records latency of
// accepted metadata answers and calls exactly one of the caller's callbacks.
#pragma once

#include <memory>

#include "Modules/Networking/APIClient/BackendService/BackendService.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/BackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/RequestEncoder.h"
#include "Modules/Networking/APIClient/Helpers/AverageCounter.h"
#include "Modules/Networking/APIClient/Helpers/NetworkingContainer.h"
#include "Modules/Networking/APIClient/Helpers/SimpleFileDownloader.h"
#include "Modules/Networking/APIClient/Helpers/SimpleFileUploader.h"

// Thread-safe: all operations may be called from any thread once the chain is built (use() only while
// the backend is built, before it is shared). Attempt preparation runs on the caller's thread (the
// session's thread for retries); success and failure callbacks run on the global queue, except the
// failures reported before an operation returns and everything of downloadOnCallingThread, which run on
// the caller's thread.
class Backend final : public ConfiguredBackendService, public std::enable_shared_from_this<Backend> {
public:
    Backend(BackendConfigurationPtr configuration, std::shared_ptr<NetworkingContainer> networking,
            RequestEncoder encoder, std::shared_ptr<SimpleFileDownloader> downloader,
            std::shared_ptr<SimpleFileUploader> uploader, std::shared_ptr<AverageCounter> averageCounter);

    void use(BackendMiddlewarePtr middleware);

    // The configuration's baseURL (the domain form, also for an address-based appliance).
    const std::string& identifier() const override;
    const BackendConfigurationPtr& configuration() const override { return m_configuration; }
    AverageCounter& metaRequestAverageCounter() override { return *m_averageCounter; }
    void updateProxy(const std::optional<NetworkingProxy>& proxy) override;
    const std::shared_ptr<NetworkingContainer>& networking() const { return m_networking; }
    const MiddlewareRegistry<BackendMiddleware>& middleware() const { return m_middleware; }

    URLSessionTaskPtr metadata(RequestPtr request, BackendCallbacks::MetadataSuccess success,
                               BackendCallbacks::Failure failure) override;
    URLSessionTaskPtr jsonMetadata(RequestPtr request, BackendCallbacks::JSONSuccess success,
                                   BackendCallbacks::Failure failure) override;
    URLSessionTaskPtr download(RequestPtr request, std::uint64_t offset, std::uint64_t size,
                               BackendCallbacks::MetadataSuccess success, BackendCallbacks::Failure failure) override;
    URLSessionTaskPtr downloadOnCallingThread(RequestPtr request, std::uint64_t offset, std::uint64_t size,
                                              BackendCallbacks::MetadataSuccess success,
                                              BackendCallbacks::Failure failure) override;
    URLSessionTaskPtr download(RequestPtr request, BackendCallbacks::DownloadProgress progress,
                               BackendCallbacks::DownloadSuccess success, BackendCallbacks::Failure failure) override;
    URLSessionTaskPtr upload(RequestPtr request, BackendCallbacks::UploadProgress progress,
                             BackendCallbacks::MetadataSuccess success, BackendCallbacks::Failure failure) override;
    URLSessionTaskPtr jsonUpload(RequestPtr request, BackendCallbacks::UploadProgress progress,
                                 BackendCallbacks::JSONSuccess success, BackendCallbacks::Failure failure) override;

private:
    enum class Thread { session, caller };
    // The ranged download, run by the session's thread or on the caller's.
    URLSessionTaskPtr rangedDownload(RequestPtr request, std::uint64_t offset, std::uint64_t size,
                                     BackendCallbacks::MetadataSuccess success, BackendCallbacks::Failure failure,
                                     Thread thread);
    // Steps 1, 2 and 4 of an attempt: new task identifier, middleware, URL request.
    std::optional<URLRequest> prepareAttempt(OVRequest& request);
    // Reports a request that could not be encoded, at once on the caller's thread.
    void failMalformed(OVRequest& request, const BackendCallbacks::Failure& failure);
    BackendCallbacks::MetadataSuccess parsingSuccess(const RequestPtr& request, BackendCallbacks::JSONSuccess success,
                                                     BackendCallbacks::Failure failure);
    // Tells the middleware how a request ended, when the backend still exists.
    static void reportPerformed(const std::weak_ptr<Backend>& weakSelf, OVRequest& request, const BackendError* error,
                                const ResponsePtr& response);
    // A transfer whose response has a status the request excludes fails; the middleware hears of the end
    // either way. Returns the failure's error, or none when the transfer succeeded.
    static std::optional<BackendError> finishTransfer(const std::weak_ptr<Backend>& weakSelf, OVRequest& request,
                                                      const ResponsePtr& response);
    // The failure callback of a transfer, which reports to the middleware first.
    static BackendCallbacks::Failure reportingFailure(const std::weak_ptr<Backend>& weakSelf, const RequestPtr& request,
                                                      BackendCallbacks::Failure failure);

    // Set once in the constructor.
    const BackendConfigurationPtr m_configuration;
    const std::shared_ptr<NetworkingContainer> m_networking;
    const RequestEncoder m_encoder;
    const std::shared_ptr<SimpleFileDownloader> m_downloader;
    const std::shared_ptr<SimpleFileUploader> m_uploader;
    const std::shared_ptr<AverageCounter> m_averageCounter;
    // Filled before the backend is shared, read-only afterwards.
    MiddlewareRegistry<BackendMiddleware> m_middleware;
};

using BackendPtr = std::shared_ptr<Backend>;
