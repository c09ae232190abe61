// What callers and middleware see of a backend: its identifier, the six operations with their callback
// types, and (for middleware) its configuration, latency counter and proxy update.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Modules/Networking/APIClient/BackendService/BackendConfiguration.h"
#include "Modules/Networking/APIClient/BackendService/BackendError.h"
#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"
#include "Modules/Networking/URLLoading/URLSessionTask.h"

class AverageCounter;
class NetworkingProxy;

using RequestPtr = std::shared_ptr<OVRequest>;
using ResponsePtr = std::shared_ptr<const URLResponse>;

struct BackendCallbacks {
    using MetadataSuccess = std::function<void(Bytes data, ResponsePtr response)>;
    using JSONSuccess = std::function<void(nlohmann::json dictionary, ResponsePtr response)>;
    using Failure = std::function<void(BackendError error, ResponsePtr response)>;
    using UploadProgress = std::function<void(TransferProgress progress)>;
    using DownloadProgress = std::function<void(const Bytes& received, TransferProgress progress)>;
    using DownloadSuccess = std::function<void(URLSessionTaskPtr task)>;
};

// Every operation reports exactly once, through its success or its failure callback. The returned task
// has already been started; it is null when nothing could be started (the failure was already reported).
// Thread-safe: all methods.
class OVBackendService {
public:
    virtual ~OVBackendService() = default;
    virtual const std::string& identifier() const = 0;
    virtual URLSessionTaskPtr metadata(RequestPtr request, BackendCallbacks::MetadataSuccess success,
                                       BackendCallbacks::Failure failure) = 0;
    virtual URLSessionTaskPtr jsonMetadata(RequestPtr request, BackendCallbacks::JSONSuccess success,
                                           BackendCallbacks::Failure failure) = 0;
    virtual URLSessionTaskPtr download(RequestPtr request, std::uint64_t offset, std::uint64_t size,
                                       BackendCallbacks::MetadataSuccess success, BackendCallbacks::Failure failure) = 0;
    // The ranged download for a caller that waits for it anyway: an implementation may run the transfer
    // on the calling thread and call success or failure there before returning, which spares the hand-
    // offs between threads. The default is the ranged download above.
    virtual URLSessionTaskPtr downloadOnCallingThread(RequestPtr request, std::uint64_t offset, std::uint64_t size,
                                                      BackendCallbacks::MetadataSuccess success,
                                                      BackendCallbacks::Failure failure)
    {
        return download(std::move(request), offset, size, std::move(success), std::move(failure));
    }
    virtual URLSessionTaskPtr download(RequestPtr request, BackendCallbacks::DownloadProgress progress,
                                       BackendCallbacks::DownloadSuccess success, BackendCallbacks::Failure failure) = 0;
    virtual URLSessionTaskPtr upload(RequestPtr request, BackendCallbacks::UploadProgress progress,
                                     BackendCallbacks::MetadataSuccess success, BackendCallbacks::Failure failure) = 0;
    virtual URLSessionTaskPtr jsonUpload(RequestPtr request, BackendCallbacks::UploadProgress progress,
                                         BackendCallbacks::JSONSuccess success, BackendCallbacks::Failure failure) = 0;
};

class ConfiguredBackendService : public OVBackendService {
public:
    virtual const BackendConfigurationPtr& configuration() const = 0;
    virtual AverageCounter& metaRequestAverageCounter() = 0;
    // Hands the proxy to the session container, which rebuilds its sessions when it changed.
    virtual void updateProxy(const std::optional<NetworkingProxy>& proxy) = 0;
};
