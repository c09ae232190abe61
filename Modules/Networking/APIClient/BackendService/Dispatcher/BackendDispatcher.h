// The daemon's one backend: every request it sends to the service goes through here. For each request
// the strategies supervisor names the backend, the middleware chain runs in registration order, and the
// chosen backend performs the request with the caller's callbacks. No retry, no fallback, no state per
// request: a failure of the chosen backend reaches the caller as the backend reports it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Modules/Networking/APIClient/BackendService/BackendService.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/BackendDispatcherMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/Strategies/DispatcherStrategiesSupervisorProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. The backend is chosen on the concurrent queue
// "com.orvane.networking.backends.dispatcher.concurrent"; the middleware and the backend operation run
// on the caller's thread. Middleware may be added while requests run: each request runs the chain as it
// was when the request started.
class BackendDispatcher final : public OVBackendService {
public:
    static constexpr const char* kIdentifier = "BackendDispatcher";

    // strategiesSupervisor: not null.
    explicit BackendDispatcher(std::unique_ptr<DispatcherStrategiesSupervisorProtocol> strategiesSupervisor);

    // Appends to the chain; the same middleware added twice runs twice.
    void use(BackendDispatcherMiddlewarePtr middleware);

    // The appliance discovery finished: the supervisor evaluates the services again.
    void serviceDiscoveryDidDiscoverServices();
    // The discovery failed: nothing to do.
    void serviceDiscoveryDidFail() {}

    const std::string& identifier() const override;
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
    // Chooses the backend and runs the chain; the returned backend performs the request.
    std::shared_ptr<ConfiguredBackendService> prepare(OVRequest& request);

    // Set once in the constructor.
    const std::unique_ptr<DispatcherStrategiesSupervisorProtocol> m_strategiesSupervisor;
    const DispatchQueuePtr m_syncQueue;

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::vector<BackendDispatcherMiddlewarePtr> m_middleware GUARDED_BY(m_mutex);
};
