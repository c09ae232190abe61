/*
 * Opens the search window for a folder of a mounted drive. The handler resolves the drive through
 * the service, joins it with the path into a search location and passes that to the presenter,
 * without using the requester.
 */
#include "Services/UIActionService/Handlers/DKUIActionsServiceDidClickSearchInFolderActionHandler.h"

#include "Common/IPCNames/OVUiActionEvent.h"
#include "Services/UIActionService/DKUIActionService.h"
#include "Services/UIActionService/Handlers/DKUIActionCallParameters.h"

DKUIActionsServiceDidClickSearchInFolderActionHandler::DKUIActionsServiceDidClickSearchInFolderActionHandler(
    std::weak_ptr<DKUIActionService> uiActionService, std::shared_ptr<DKUIActionSearchPresenting> searchPresenter)
    : m_uiActionService(std::move(uiActionService)), m_searchPresenter(std::move(searchPresenter))
{
}

bool DKUIActionsServiceDidClickSearchInFolderActionHandler::canHandleEventWithName(const std::string& name)
{
    return name == OVUiActionEvent::searchInFolderAction;
}

std::optional<nlohmann::json> DKUIActionsServiceDidClickSearchInFolderActionHandler::handleEventWithName(
    const std::string&, const nlohmann::json& params, std::optional<Error>*)
{
    auto service = m_uiActionService.lock();
    if (!service)
        return std::nullopt;
    auto drive = service->mountedDriveForDriveId(DKUIActionCallParameters::text(params, "driveId").value_or(""));
    auto path = DKUIActionCallParameters::text(params, "path");
    // Only the presence of the path is checked; whether it names a folder is not tested here.
    if (!drive || !path)
        return std::nullopt;
    // The presenter is optional and its result is not reported, so the reply is ok even when no
    // window opens.
    if (m_searchPresenter)
        m_searchPresenter->searchIn(OVSearchLocation{drive, *path});
    return DKUIActionCallParameters::okReply();
}
