#include "FileSystem/Transfers/Locking/LockTokenBackendDispatcherMiddleware.h"

void LockTokenBackendDispatcherMiddleware::willPerformRequest(OVRequest& request, ConfiguredBackendService&)
{
    const auto* modification = dynamic_cast<const FileModificationRequest*>(&request);
    if (!modification)
        return;
    auto gateway = m_lockingGateway.lock();
    if (!gateway)
        return;
    auto token = gateway->lockToken(modification->path(), MissingLockFallback::assumeUnlocked, CacheValidation::skip);
    if (token && !token->empty())
        request.setHeader(kHeader, *token);
}
