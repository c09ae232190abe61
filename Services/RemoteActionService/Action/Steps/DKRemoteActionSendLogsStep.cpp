#include "Services/RemoteActionService/Action/Steps/DKRemoteActionSendLogsStep.h"

#include "Platform/Dispatch/DispatchSemaphore.h"

DKRemoteActionSendLogsStep::DKRemoteActionSendLogsStep(std::shared_ptr<OVSupportLogsProviderProtocol> provider,
                                                       std::shared_ptr<DKRemoteActionSyncEngine> syncEngine)
    : m_provider(std::move(provider)), m_syncEngine(std::move(syncEngine))
{
}

Status DKRemoteActionSendLogsStep::execute()
{
    auto done = std::make_shared<DispatchSemaphore>();
    auto failed = std::make_shared<bool>(false);
    if (!m_provider || !m_syncEngine) {
        *failed = true;
    } else {
        auto provider = m_provider;
        m_syncEngine->prepareLogs([done, failed, provider](std::optional<Error> error) {
            if (error) {
                *failed = true;
                done->signal();
                return;
            }
            provider->sendWithMessage("", "", [done, failed](std::optional<Error> sendError) {
                *failed = sendError.has_value();
                done->signal();
            });
        });
        done->wait();
    }
    if (*failed)
        return makeUnexpected(
            Error::make(kErrorDomain, -1, "There was an unknown error while executing remote log pull action"));
    return {};
}
