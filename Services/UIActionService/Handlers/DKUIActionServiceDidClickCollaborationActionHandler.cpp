/*
 * Turns a click on a collaboration entry into either a co-editing session or a size dialog. The
 * call supplies the integration and the drive, while the file comes from the service's current
 * selection on that drive. Anything required that is missing ends the call with an empty reply
 * before a dialog or session is started.
 */
#include "Services/UIActionService/Handlers/DKUIActionServiceDidClickCollaborationActionHandler.h"

#include "Common/IPCNames/OVUiActionEvent.h"
#include "Services/UIActionService/DKUIActionService.h"
#include "Services/UIActionService/Handlers/DKUIActionCallParameters.h"
#include "Services/UIActionService/Integrations/ContextMenuCollaborationItem.h"

DKUIActionServiceDidClickCollaborationActionHandler::DKUIActionServiceDidClickCollaborationActionHandler(
    std::weak_ptr<DKUIActionService> uiActionService, std::shared_ptr<CollaborationPresenting> collaboration,
    DispatchQueuePtr sessionQueue)
    : m_uiActionService(std::move(uiActionService)), m_collaboration(std::move(collaboration)),
      m_sessionQueue(sessionQueue ? std::move(sessionQueue) : DispatchQueue::main())
{
}

bool DKUIActionServiceDidClickCollaborationActionHandler::canHandleEventWithName(const std::string& name)
{
    return name == OVUiActionEvent::collaborationAction;
}

std::optional<nlohmann::json> DKUIActionServiceDidClickCollaborationActionHandler::handleEventWithName(
    const std::string&, const nlohmann::json& params, std::optional<Error>*)
{
    auto service = m_uiActionService.lock();
    if (!service || !m_collaboration)
        return std::nullopt;
    // A missing entry becomes a JSON null, from which text() reads none, so the checks below cover
    // that case too.
    nlohmann::json entry = params.is_object() ? params.value("integrationAction", nlohmann::json()) : nlohmann::json();
    auto entryActionId = DKUIActionCallParameters::text(entry, "entryActionId");
    auto appId = DKUIActionCallParameters::text(entry, "appId");
    auto providerName = DKUIActionCallParameters::text(entry, "collaborationProviderName");
    auto drive = service->mountedDriveForDriveId(DKUIActionCallParameters::text(params, "driveId").value_or(""));
    // The provider name is not required and is passed on even when absent.
    if (!drive || !entryActionId || !appId)
        return std::nullopt;
    auto selected = service->currentSelectedItems(drive->driveID());
    if (selected.empty())
        return std::nullopt;
    // Only the first selected item is used, however many are selected.
    const std::string& cloudPath = selected.front()->path();
    auto localPath = ContextMenuCollaborationItem::localPathForCloudPath(*drive, cloudPath);
    if (!localPath) {
        service->logger()->warning("The co-edited item does not lie under its drive's mount point",
                                   {{"path", cloudPath}, {"driveId", drive->driveID()}});
        return std::nullopt;
    }
    // An owner that cannot be decoded is left out and does not stop the call.
    std::optional<OVFileLockOwner> lockOwner;
    if (entry.is_object() && entry.contains("lockOwner"))
        if (auto decoded = OVFileLockOwner::decodeFrom(entry["lockOwner"]))
            lockOwner = *decoded;
    auto item = std::make_shared<const ContextMenuCollaborationItem>(*localPath, cloudPath, drive, *appId, *entryActionId,
                                                                     providerName, lockOwner);
    // A numeric limit in the entry is by itself what leads to the dialog; no file size is compared
    // here. The limit is multiplied by 1024 to get bytes, so 1.5 becomes 1536.
    if (auto limit = entry.find("sizeLimitation"); limit != entry.end() && limit->is_number()) {
        std::int64_t bytes = static_cast<std::int64_t>(limit->get<double>() * 1024);
        std::optional<std::string> userId;
        if (drive->userId)
            userId = std::to_string(*drive->userId);
        m_collaboration->showFileTooBigDialog(*localPath, lockOwner, userId, providerName, bytes, true, [] {});
        return std::nullopt;
    }
    // The task holds its own references to the presentation and the item, so it does not depend on
    // this handler still existing. The reply does not wait for the session to start.
    m_sessionQueue->async([collaboration = m_collaboration, item] { collaboration->startSession(item, std::nullopt); });
    return DKUIActionCallParameters::okReply();
}
