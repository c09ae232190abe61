#include "FileSystem/Locking/LockTokenBackendDispatcherMiddleware.h"

void LockTokenBackendDispatcherMiddleware::willPerformRequest(OVRequest& request, ConfiguredBackendService&)
{
    const auto* modification = dynamic_cast<const FileModificationRequest*>(&request);
    if (!modification)
        return;
    auto token = m_lockingGateway->lockToken(modification->path(), MissingLockFallback::assumeUnlocked, CacheValidation::skip);
    if (token && !token->empty())
        request.setHeader(kHeader, *token);
}
