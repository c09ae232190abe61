/*
 * Answers questions about partner integrations through the UI action service and passes
 * invocations on to the requester. Both can be replaced at run time, so the mutex guards the two
 * pointers, and the methods take a strong copy under the lock and make the outside call after
 * releasing it. Queries made without a living service give empty results, while an invocation
 * without a requester reports an error.
 */
#include "App/FinderActions/AppCollaborationIntegrations.h"

#include "Services/UIActionService/DKUIActionService.h"

AppCollaborationIntegrations::AppCollaborationIntegrations(std::shared_ptr<DKUIActionsRequester> requester)
    : m_requester(std::move(requester))
{
}

void AppCollaborationIntegrations::setService(std::weak_ptr<DKUIActionService> service)
{
    MutexLock lock(m_mutex);
    // Held weakly: this object does not keep the service alive, and once the service is gone the
    // queries behave as if none had been set.
    m_service = std::move(service);
}

void AppCollaborationIntegrations::setRequester(std::shared_ptr<DKUIActionsRequester> requester)
{
    MutexLock lock(m_mutex);
    m_requester = std::move(requester);
}

std::shared_ptr<DKUIActionsRequester> AppCollaborationIntegrations::requester() const
{
    MutexLock lock(m_mutex);
    return m_requester;
}

std::shared_ptr<DKUIActionService> AppCollaborationIntegrations::service() const
{
    MutexLock lock(m_mutex);
    // The strong pointer keeps the service alive for the caller's whole call, even if setService
    // replaces it meanwhile.
    return m_service.lock();
}

std::vector<partnerkit::Integration> AppCollaborationIntegrations::definedIntegrationsForDrive(const Drive& drive)
{
    auto uiActions = service();
    if (!uiActions)
        return {};
    // No answer from the service and an empty answer look the same to the caller.
    return uiActions->integrationsForDrive(drive).value_or(std::vector<partnerkit::Integration>{});
}

std::vector<partnerkit::Integration> AppCollaborationIntegrations::integrationsForDrive(const Drive& drive,
                                                                                       const std::vector<std::string>& paths)
{
    auto uiActions = service();
    if (!uiActions)
        return {};
    return uiActions->integrationsForDrive(drive, paths).value_or(std::vector<partnerkit::Integration>{});
}

std::optional<std::string> AppCollaborationIntegrations::fileIdForPath(const std::string& path, const Drive& drive)
{
    auto uiActions = service();
    return uiActions ? uiActions->fileIdForPath(path, false, drive) : std::nullopt;
}

void AppCollaborationIntegrations::invokePartnerIntegration(const PartnerIntegrationInvocation& item, Completion completion)
{
    auto invoker = requester();
    if (!invoker) {
        // The completion runs before this method returns in this case.
        completion(std::nullopt, Error::make(DKUIActionsRequester::kErrorDomain, -1, "No requester"));
        return;
    }
    invoker->invokePartnerIntegrationWithItem(
        InvokePartnerIntegrationActionItem{item.integrationId, item.appId, item.drive, item.fileIds, item.folderIds},
        [completion](std::optional<std::string> link, std::optional<Error> error) {
            // The completion gets either a link or an error, not both. If the requester gives
            // neither, the "No page to open" error is made here, so a missing link does not go
            // unexplained.
            if (link)
                completion(std::move(link), std::nullopt);
            else
                completion(std::nullopt, error ? std::move(error) : std::optional<Error>(Error::make(
                                                                        DKUIActionsRequester::kErrorDomain, -1, "No page to open")));
        });
}
