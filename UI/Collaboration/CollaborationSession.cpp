#include "UI/Collaboration/CollaborationSession.h"

#include "Components/OpenFileManager/Texts/CollaborationStrings.h"
#include "UI/Collaboration/CollaborationNotificationCenter.h"

CollaborationSession::CollaborationSession(std::shared_ptr<const CollaborationItem> item, std::optional<DesktopApplication> defaultApplication,
                                           std::weak_ptr<CollaborationNotificationCenter> notificationCenter)
    : m_item(std::move(item)), m_defaultApplication(std::move(defaultApplication)), m_notificationCenter(std::move(notificationCenter))
{
}

void CollaborationSession::start()
{
    auto center = m_notificationCenter.lock();
    if (!center)
        return;
    // The file id may take a request: it is looked up off the main queue, and the session waits for it
    // in the centre's table.
    center->registerSession(m_item->localPath(), shared_from_this());
    const auto& parts = center->collaborators();
    parts.workQueue->async([self = shared_from_this(), provider = parts.integrationsProvider, mainQueue = parts.mainQueue] {
        auto fileId = provider ? provider->fileIdForPath(self->m_item->remotePath(), *self->m_item->drive()) : std::nullopt;
        mainQueue->async([self, fileId] {
            self->m_fileId = fileId;
            self->decide();
        });
    });
}

void CollaborationSession::decide()
{
    auto center = m_notificationCenter.lock();
    if (!center)
        return;
    const auto& monitor = center->collaborators().connectionMonitor;
    const auto& driveId = m_item->drive()->driveUUID;
    if (monitor && monitor->hasInternetConnection() && monitor->hasAnyConnectionForDriveId(driveId) && m_fileId) {
        launch(*m_fileId);
        return;
    }
    showWindow();
}

void CollaborationSession::launch(const std::string& fileId)
{
    auto center = m_notificationCenter.lock();
    if (!center)
        return;
    const auto& parts = center->collaborators();
    PartnerIntegrationInvocation invocation{m_item->integrationId(), m_item->appId(), m_item->drive(), {fileId}, {}};
    std::weak_ptr<CollaborationNotificationCenter> weakCenter = center;
    auto onAddress = [weakCenter, item = m_item, application = m_defaultApplication](std::optional<std::string> address, std::optional<Error>) {
        auto center = weakCenter.lock();
        if (!center)
            return;
        const auto& parts = center->collaborators();
        if (address) {
            parts.fileSystemInteractor->openURL(*address);
            return;
        }
        // The user learns that co-editing did not start, and a double-clicked document opens as usual.
        center->postNotification(CollaborationStrings::failedToLaunchCoEditingErrorTitle(), CollaborationStrings::generalErrorDescription());
        if (item->isOpenFileItem())
            parts.fileSystemInteractor->openFile(item->localPath(), application);
    };
    if (parts.uiActionsRequester)
        parts.uiActionsRequester->invokePartnerIntegration(invocation, onAddress);
    else
        onAddress(std::nullopt, std::nullopt);
    closeWindow();
}

void CollaborationSession::showWindow()
{
    auto center = m_notificationCenter.lock();
    if (!center)
        return;
    if (const auto& logger = center->collaborators().logger)
        logger->info("Co-editing session window answered without a window: open in the application", {{"path", m_item->localPath()}});
    cancel();
}

void CollaborationSession::cancel()
{
    if (m_item->isOpenFileItem())
        openLocally();
    closeWindow();
}

void CollaborationSession::openLocally()
{
    if (auto center = m_notificationCenter.lock())
        center->collaborators().fileSystemInteractor->openFile(m_item->localPath(), m_defaultApplication);
}

void CollaborationSession::closeWindow()
{
    if (auto center = m_notificationCenter.lock())
        center->removeSession(m_item->localPath());
}
