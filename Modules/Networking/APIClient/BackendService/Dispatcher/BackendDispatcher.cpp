#include "Modules/Networking/APIClient/BackendService/Dispatcher/BackendDispatcher.h"

BackendDispatcher::BackendDispatcher(std::unique_ptr<DispatcherStrategiesSupervisorProtocol> strategiesSupervisor)
    : m_strategiesSupervisor(std::move(strategiesSupervisor)),
      m_syncQueue(DispatchQueue::createConcurrent("com.orvane.networking.backends.dispatcher.concurrent"))
{
}

void BackendDispatcher::use(BackendDispatcherMiddlewarePtr middleware)
{
    if (!middleware)
        return;
    MutexLock lock(m_mutex);
    m_middleware.push_back(std::move(middleware));
}

void BackendDispatcher::serviceDiscoveryDidDiscoverServices()
{
    m_strategiesSupervisor->processServices();
}

const std::string& BackendDispatcher::identifier() const
{
    static const std::string kText = kIdentifier;
    return kText;
}

std::shared_ptr<ConfiguredBackendService> BackendDispatcher::prepare(OVRequest& request)
{
    std::shared_ptr<ConfiguredBackendService> backend;
    m_syncQueue->sync([&] { backend = m_strategiesSupervisor->backend(request); });
    std::vector<BackendDispatcherMiddlewarePtr> chain;
    {
        MutexLock lock(m_mutex);
        chain = m_middleware;
    }
    for (const auto& middleware : chain)
        middleware->willPerformRequest(request, *backend);
    return backend;
}

URLSessionTaskPtr BackendDispatcher::metadata(RequestPtr request, BackendCallbacks::MetadataSuccess success,
                                              BackendCallbacks::Failure failure)
{
    return prepare(*request)->metadata(std::move(request), std::move(success), std::move(failure));
}

URLSessionTaskPtr BackendDispatcher::jsonMetadata(RequestPtr request, BackendCallbacks::JSONSuccess success,
                                                  BackendCallbacks::Failure failure)
{
    return prepare(*request)->jsonMetadata(std::move(request), std::move(success), std::move(failure));
}

URLSessionTaskPtr BackendDispatcher::download(RequestPtr request, std::uint64_t offset, std::uint64_t size,
                                              BackendCallbacks::MetadataSuccess success, BackendCallbacks::Failure failure)
{
    return prepare(*request)->download(std::move(request), offset, size, std::move(success), std::move(failure));
}

URLSessionTaskPtr BackendDispatcher::downloadOnCallingThread(RequestPtr request, std::uint64_t offset,
                                                             std::uint64_t size, BackendCallbacks::MetadataSuccess success,
                                                             BackendCallbacks::Failure failure)
{
    return prepare(*request)->downloadOnCallingThread(std::move(request), offset, size, std::move(success),
                                                      std::move(failure));
}

URLSessionTaskPtr BackendDispatcher::download(RequestPtr request, BackendCallbacks::DownloadProgress progress,
                                              BackendCallbacks::DownloadSuccess success, BackendCallbacks::Failure failure)
{
    return prepare(*request)->download(std::move(request), std::move(progress), std::move(success), std::move(failure));
}

URLSessionTaskPtr BackendDispatcher::upload(RequestPtr request, BackendCallbacks::UploadProgress progress,
                                            BackendCallbacks::MetadataSuccess success, BackendCallbacks::Failure failure)
{
    return prepare(*request)->upload(std::move(request), std::move(progress), std::move(success), std::move(failure));
}

URLSessionTaskPtr BackendDispatcher::jsonUpload(RequestPtr request, BackendCallbacks::UploadProgress progress,
                                                BackendCallbacks::JSONSuccess success, BackendCallbacks::Failure failure)
{
    return prepare(*request)->jsonUpload(std::move(request), std::move(progress), std::move(success), std::move(failure));
}
